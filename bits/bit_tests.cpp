/*
 * Tests and changes single bits of a word or bit string, and joins two numbers into a word. Bit
 * numbers are checked before a mask is built, and the arithmetic runs on unsigned patterns so that
 * bit 15 acts like the others.
 */
#include "bits/bit_tests.h"

namespace mopkit {

namespace {

bool ValidBit(int16_t bit) { return bit >= 0 && bit <= 15; }

// Needs a bit from 0 to 15; bit 3 gives 8.
uint16_t Mask(int16_t bit) { return static_cast<uint16_t>(1u << bit); }

}  // namespace

void TestBit(int16_t value, int16_t bit, int16_t& result) {
  if (!ValidBit(bit)) return;
  result = (static_cast<uint16_t>(value) & Mask(bit)) != 0 ? 1 : 0;
}

void SetBit(int16_t& value, int16_t bit, int16_t action) {
  if (!ValidBit(bit)) return;
  auto pattern = static_cast<uint16_t>(value);
  if (action == 1) {
    pattern |= Mask(bit);
  } else {
    pattern &= static_cast<uint16_t>(~Mask(bit));
  }
  value = static_cast<int16_t>(pattern);
}

void TestBitChar(const std::string& bits, int16_t bit, int16_t& result) {
  result = 0;
  if (!ValidBit(bit)) return;
  // The last character stands for bit 0; a shorter string has blanks (so 0)
  // for its missing leading characters.
  const auto from_end = static_cast<size_t>(bit);
  if (from_end < bits.size() && bits[bits.size() - 1 - from_end] == '1') result = 1;
}

void MakeWord(int16_t high, int16_t low, int16_t& result) {
  // Only the low byte of high survives the shift, while a low above 255 carries into the upper
  // half: 1 and 300 give 556.
  result = static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint16_t>(high) << 8) +
                                static_cast<uint16_t>(low));
}

}  // namespace mopkit
