#pragma once

#include <cstdint>
#include <string>

namespace mopkit {

// The Unicode code point that the PC shows for a code page 437 byte: the
// PC's glyphs for 01h-1Fh and 7Fh, a blank for 00h, never a control character.
char32_t Cp437ToUnicode(uint8_t byte);

// The same glyph as UTF-8.
std::string Cp437ToUtf8(uint8_t byte);

}  // namespace mopkit
