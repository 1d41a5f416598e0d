#pragma once

#include <cstdint>
#include <string>

namespace mopkit {

// A bit string is sixteen "0"/"1" characters, the first standing for bit 15
// and the last for bit 0.

// The 16-character bit string of the word, negative words included.
void IntToBits(int16_t word, std::string& bits);

// The word whose bits are the "1" characters of the string, read right-aligned:
// a shorter string counts as if blank-filled on the left, a longer one counts
// only its last 16 characters, and any character but "1" adds nothing.
void BitsToInt(const std::string& bits, int16_t& word);

// Bits 15-8 and bits 7-0 of the word, each as 0 to 255.
void SplitWord(int16_t word, int16_t& high, int16_t& low);

// Brings the string to 16 characters ("0"-filled on the left, or cut to its
// last 16) and sets the character of the bit to "1" (state not 0) or "0".
// A bit number outside 0-15 changes nothing but that 16-character form.
void SetBitChar(std::string& bits, int16_t bit, int16_t state);

}  // namespace mopkit
