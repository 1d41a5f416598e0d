#pragma once

#include <cstdint>
#include <string>

namespace mopkit {

// Bit numbers run from 0 (value 1) to 15 (the sign bit); others are ignored.

// Result 1 when the bit is set in value, 0 when clear; a bit number outside
// 0-15 leaves result as it was.
void TestBit(int16_t value, int16_t bit, int16_t& result);

// Action 1 sets the bit in value, any other action clears it.
void SetBit(int16_t& value, int16_t bit, int16_t action);

// Result 1 when the character for the bit is "1" in the right-aligned bit
// string, else 0 (also for a bit number outside 0-15).
void TestBitChar(const std::string& bits, int16_t bit, int16_t& result);

// high * 256 + low in 16-bit wrapping arithmetic; low is added whole.
void MakeWord(int16_t high, int16_t low, int16_t& result);

}  // namespace mopkit
