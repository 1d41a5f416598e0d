/*
 * Checks the conversions between 16-bit words and their text of '0' and '1', the split of a word
 * into bytes, and the change of one character in such a text. The tests share one rule: the last
 * character is bit 0, so texts are read from their right end, missing characters on the left count
 * as 0 and those beyond sixteen are dropped. The cases are tables of input and expected result,
 * apart from one loop that sends every word to text and back.
 */
#include "bits/bit_strings.h"

#include <gtest/gtest.h>

#include <string>

namespace mopkit {
namespace {

TEST(IntToBits, SixteenCharactersFirstForBit15) {
  struct Case {
    const char* name;
    int16_t word;
    std::string bits;
  };
  const Case cases[] = {
      {"zero", 0, "0000000000000000"},       {"one", 1, "0000000000000001"},
      {"minus one", -1, "1111111111111111"}, {"most negative", -32768, "1000000000000000"},
      {"mixed", 0x4621, "0100011000100001"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Old content must be replaced and not added to.
    std::string bits = "left over";
    IntToBits(c.word, bits);
    EXPECT_EQ(bits, c.bits);
  }
}

TEST(BitsToInt, GivesBackEveryWordOfIntToBits) {
  // The counter is an int because an int16_t could never pass 32767 and the loop would not end.
  for (int value = -32768; value <= 32767; ++value) {
    const auto word = static_cast<int16_t>(value);
    std::string bits;
    IntToBits(word, bits);
    int16_t back = 0;
    BitsToInt(bits, back);
    // ASSERT stops at the first wrong word instead of reporting up to 65,536 of them.
    ASSERT_EQ(back, word) << bits;
  }
}

TEST(BitsToInt, ReadsTheStringRightAligned) {
  struct Case {
    const char* name;
    std::string bits;
    int16_t word;
  };
  const Case cases[] = {
      {"short string", "101", 5},
      {"empty string", "", 0},
      {"sign bit", "1000000000000000", -32768},
      {"longer string keeps its last 16",
       "1111"
       "0000000000000011",
       3},
      {"other characters count as 0", "X2 1", 1},
      {"seventeen ones", "11111111111111111", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int16_t word = 99;
    BitsToInt(c.bits, word);
    EXPECT_EQ(word, c.word);
  }
}

TEST(SplitWord, HighAndLowBytesAreUnsigned) {
  struct Case {
    const char* name;
    int16_t word;
    int16_t high, low;
  };
  // The bytes come back in signed variables but as 0 to 255: -1 is FFFFh and gives 255 twice, not
  // -1.
  const Case cases[] = {
      {"1E03h", 0x1E03, 30, 3},
      {"minus one", -1, 255, 255},
      {"sign bit only", -32768, 128, 0},
      {"low byte only", 0x00FF, 0, 255},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int16_t high = -1, low = -1;
    SplitWord(c.word, high, low);
    EXPECT_EQ(high, c.high);
    EXPECT_EQ(low, c.low);
  }
}

TEST(SetBitChar, BringsTheStringToSixteenThenSetsOneCharacter) {
  struct Case {
    const char* name;
    std::string bits;
    int16_t bit, state;
    std::string result;
  };
  // The text is first cut or zero-filled to sixteen characters, and bit n is then the character at
  // index 15 - n: bit 4 of "11" sets index 11 and gives ...10011. A bit outside 0 to 15 still gets
  // the first step. Characters other than the chosen one are kept as they are, so clearing bit 1
  // of "ab" replaces the a and leaves the b.
  const Case cases[] = {
      {"empty string, any non-zero state sets", "", 0, 5, "0000000000000001"},
      {"short string is zero-filled", "11", 4, 1, "0000000000010011"},
      {"state 0 clears", "1111111111111111", 15, 0, "0111111111111111"},
      {"longer string loses its leading characters", "XY1000000000000000", 0, 1,
       "1000000000000001"},
      {"other characters are kept", "ab", 1, 0, "000000000000000b"},
      {"bit 16 only aligns", "1", 16, 1, "0000000000000001"},
      {"negative bit only aligns", "10", -1, 1, "0000000000000010"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string bits = c.bits;
    SetBitChar(bits, c.bit, c.state);
    EXPECT_EQ(bits, c.result);
  }
}

}  // namespace
}  // namespace mopkit
