#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace mopkit {

// The Unicode code point that the PC shows for a code page 437 byte: the
// PC's glyphs for 01h-1Fh and 7Fh, a blank for 00h, never a control character.
char32_t Cp437ToUnicode(uint8_t byte);

// The same glyph as UTF-8.
std::string Cp437ToUtf8(uint8_t byte);

// The printable code page 437 byte (20h-7Eh, 80h-FFh) that shows this code
// point, if there is one; never a control byte, whatever its glyph.
std::optional<uint8_t> UnicodeToCp437(char32_t code);

// UTF-8 text as code page 437 bytes; a character without a byte, a control
// character or a malformed sequence becomes `unmapped`.
std::string Utf8ToCp437(std::string_view utf8, char unmapped = '?');

// The letters a-z in upper case, as DOS upper-cases names, switches and
// typed keys; every other byte (the code page's accented letters included)
// is left alone.
constexpr char UpperAsciiChar(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

inline std::string UpperAscii(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = UpperAsciiChar(c);
  return upper;
}

}  // namespace mopkit
