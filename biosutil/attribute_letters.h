#pragma once

#include <cstdint>
#include <string>

namespace mopkit {

// Bits 0 to 5 of an attribute byte as six letters, "_" for a clear bit:
// "_____A" for an archived file, "____D_" for a directory.
std::string AttributeLetters(uint8_t attributes);

// The attribute bit that a letter of those stands for; 0 for any other character.
uint8_t AttributeBitOf(char letter);

}  // namespace mopkit
