/*
 * Checks testing and setting single bits, in a word and in a text of '0' and '1', and the joining
 * of two numbers into a word. Results are preset to kUnset, a value that no expected answer uses,
 * so that a call which writes nothing can be told from one that answers 0. That difference matters
 * for bit numbers outside 0 to 15: TestBit leaves its result alone there, while TestBitChar
 * answers 0.
 */
#include "bits/bit_tests.h"

#include <gtest/gtest.h>

#include <string>

namespace mopkit {
namespace {

constexpr int16_t kUnset = 7;  // what a result holds before a call leaves it alone

TEST(TestBit, OneForASetBitZeroForAClearOneAndUntouchedOutsideTheWord) {
  struct Case {
    const char* name;
    int16_t value, bit, result;
  };
  // -32768 has bit 15 set and no other; 5 is binary 101, so bits 0 and 2 are set and bit 1 is
  // clear.
  const Case cases[] = {
      {"sign bit of -32768", -32768, 15, 1},
      {"bit 0 of 5", 5, 0, 1},
      {"bit 1 of 5", 5, 1, 0},
      {"bit 2 of 5", 5, 2, 1},
      {"bit 14 of -32768", -32768, 14, 0},
      {"bit 16 leaves result", -1, 16, kUnset},
      {"bit -1 leaves result", -1, -1, kUnset},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int16_t result = kUnset;
    TestBit(c.value, c.bit, result);
    EXPECT_EQ(result, c.result);
  }
}

TEST(SetBit, SetsWithActionOneAndClearsWithAnyOther) {
  struct Case {
    const char* name;
    int16_t value, bit, action, result;
  };
  // Only action 1 sets a bit. Clearing bit 0 of -1 gives -2, and changing bit 15 changes the sign:
  // 0 becomes -32768 and -1 becomes 32767.
  const Case cases[] = {
      {"set bit 15 of 0", 0, 15, 1, -32768},
      {"clear bit 0 of -1", -1, 0, 0, -2},
      {"action 2 clears", -1, 0, 2, -2},
      {"clear bit 15 of -1", -1, 15, 0, 32767},
      {"clearing a clear bit changes nothing", 4, 0, 0, 4},
      {"setting a set bit changes nothing", 4, 2, 1, 4},
      {"bit 16 changes nothing", 0, 16, 1, 0},
      {"negative bit changes nothing", -1, -3, 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int16_t value = c.value;
    SetBit(value, c.bit, c.action);
    EXPECT_EQ(value, c.result);
  }
}

TEST(TestBitChar, ReadsTheStringRightAligned) {
  struct Case {
    const char* name;
    std::string bits;
    int16_t bit, result;
  };
  // Bit n is the character n places before the last one. The text "01" with fifteen zeros has 17
  // characters, so bit 15 is at index 1, the '1'. Bit 16 answers 0 although that text has a '1' in
  // its place, because only 0 to 15 are valid.
  const Case cases[] = {
      {"bit 0 of 101", "101", 0, 1},
      {"bit 1 of 101", "101", 1, 0},
      {"bit 2 of 101", "101", 2, 1},
      {"bit 3 of 101 is past the text", "101", 3, 0},
      {"negative bit", "1111", -1, 0},
      {"bit 16", "11111111111111111", 16, 0},
      {"bit 15 of a longer string is its 16th from the end",
       "01"
       "000000000000000",
       15, 1},
      {"only '1' counts", "2X 1", 1, 0},
      {"empty string", "", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int16_t result = kUnset;
    TestBitChar(c.bits, c.bit, result);
    EXPECT_EQ(result, c.result);
  }
}

TEST(MakeWord, HighTimes256PlusLowWrappingIn16Bits) {
  struct Case {
    const char* name;
    int16_t high, low, result;
  };
  // The low number is added whole and not cut to a byte: 1 * 256 + 300 = 556, and with -1 it is
  // 255. Only the sum is reduced to 16 bits: 255 * 256 + 256 is 65,536 and leaves 0, and 256 * 256
  // + 5 leaves 5.
  const Case cases[] = {
      {"65 and 0", 65, 0, 16640},
      {"low added whole", 1, 300, 556},
      {"into the sign", 128, 0, -32768},
      {"high above 255 is lost", 256, 5, 5},
      {"carry out of the top", 255, 256, 0},
      {"negative low", 1, -1, 255},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int16_t result = kUnset;
    MakeWord(c.high, c.low, result);
    EXPECT_EQ(result, c.result);
  }
}

}  // namespace
}  // namespace mopkit
