/*
 * Converts between 16-bit words and their text of ones and zeros. Reading and editing both
 * right-align the text first, so that the last character is bit 0 whatever its length. SplitWord
 * is built from the two conversions.
 */
#include "bits/bit_strings.h"

#include <string_view>

namespace mopkit {

namespace {

constexpr size_t kBitCount = 16;

// The last 16 characters of the text, filled on the left with fill.
std::string RightAligned(std::string_view text, char fill) {
  if (text.size() >= kBitCount) return std::string(text.substr(text.size() - kBitCount));
  return std::string(kBitCount - text.size(), fill) + std::string(text);
}

}  // namespace

void IntToBits(int16_t word, std::string& bits) {
  // Unsigned, so that a negative word is tested bit by bit as its plain pattern.
  const auto pattern = static_cast<uint16_t>(word);
  bits.clear();
  for (uint16_t mask = 0x8000; mask != 0; mask >>= 1) bits += (pattern & mask) != 0 ? '1' : '0';
}

void BitsToInt(const std::string& bits, int16_t& word) {
  const std::string aligned = RightAligned(bits, ' ');
  uint16_t pattern = 0;
  for (size_t position = 0; position < kBitCount; ++position) {
    // Position 0 is bit 15; "101" lands on positions 13 to 15 and gives 5.
    if (aligned[position] == '1') pattern |= static_cast<uint16_t>(0x8000u >> position);
  }
  word = static_cast<int16_t>(pattern);
}

void SplitWord(int16_t word, int16_t& high, int16_t& low) {
  std::string bits;
  IntToBits(word, bits);
  // Eight characters fill only the low byte, so neither half turns negative: -2 splits into 255
  // and 254.
  BitsToInt(bits.substr(0, 8), high);
  BitsToInt(bits.substr(8), low);
}

void SetBitChar(std::string& bits, int16_t bit, int16_t state) {
  bits = RightAligned(bits, '0');
  if (bit < 0 || bit >= static_cast<int16_t>(kBitCount)) return;
  bits[kBitCount - 1 - static_cast<size_t>(bit)] = state != 0 ? '1' : '0';
}

}  // namespace mopkit
