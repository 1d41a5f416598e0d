/*
 * Tests a UTF-8 coder at the edges of its forms. The byte helpers answer for any single byte from
 * its high bits, even one that no valid text holds, while DecodeUtf8At judges the whole character
 * and refuses malformed ones. EncodeUtf8 is checked against fixed bytes and then decoded again.
 */
#include "platform/core/utf8.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>

namespace mopkit {
namespace {

// Each row a byte at the edge of a form, with what each helper answers.
TEST(Utf8Byte, EachFormAtItsEdges) {
  struct Case {
    unsigned char byte;
    bool continuation;
    size_t length;  // Utf8LengthFromLead
    bool lead;      // IsUtf8Lead
    char32_t bits;
  };
  // Length and validity are separate answers: C0h has the pattern of a two-byte lead, so its
  // length is 2, but it could only start an overlong form and is no lead. From F0h up the low
  // three bits are kept, so F8h gives 0 and FFh gives 7. ASCII bytes are no leads either.
  const Case cases[] = {
      {0x00, false, 1, false, 0x00}, {0x41, false, 1, false, 0x41}, {0x7F, false, 1, false, 0x7F},
      {0x80, true, 0, false, 0x00},  {0x9A, true, 0, false, 0x1A},  {0xBF, true, 0, false, 0x3F},
      {0xC0, false, 2, false, 0x00}, {0xC1, false, 2, false, 0x01}, {0xC2, false, 2, true, 0x02},
      {0xDF, false, 2, true, 0x1F},  {0xE0, false, 3, true, 0x00},  {0xEF, false, 3, true, 0x0F},
      {0xF0, false, 4, true, 0x00},  {0xF4, false, 4, true, 0x04},  {0xF5, false, 4, false, 0x05},
      {0xF7, false, 4, false, 0x07}, {0xF8, false, 4, false, 0x00}, {0xFF, false, 4, false, 0x07},
  };
  for (const Case& c : cases) {
    char name[8];
    std::snprintf(name, sizeof name, "%02Xh", c.byte);
    SCOPED_TRACE(name);
    EXPECT_EQ(IsUtf8Continuation(c.byte), c.continuation);
    EXPECT_EQ(Utf8LengthFromLead(c.byte), c.length);
    EXPECT_EQ(IsUtf8Lead(c.byte), c.lead);
    EXPECT_EQ(Utf8Bits(c.byte), c.bits);
  }
}

TEST(DecodeUtf8At, WellFormedCharactersOnly) {
  struct Case {
    const char* name;
    std::string text;
    std::optional<char32_t> code;  // with the whole text as its length
  };
  // The refused rows sit just past a limit: E0 9F BF would be U+07FF, which fits in two bytes, F0
  // 8F BF BF would be U+FFFF, which fits in three, ED A0 80 is U+D800, and F4 90 80 80 is
  // U+110000.
  const Case cases[] = {
      {"ASCII", "A", U'A'},
      {"the least of two bytes", "\xC2\x80", U'\u0080'},
      {"the most of two bytes", "\xDF\xBF", U'\u07FF'},
      {"the least of three bytes", "\xE0\xA0\x80", U'\u0800'},
      {"the last before the surrogates", "\xED\x9F\xBF", U'\uD7FF'},
      {"the least of four bytes", "\xF0\x90\x80\x80", U'\U00010000'},
      {"the last code point", "\xF4\x8F\xBF\xBF", U'\U0010FFFF'},
      {"a continuation byte", "\x80", std::nullopt},
      {"C0h, overlong", "\xC0\x80", std::nullopt},
      {"C1h, overlong", "\xC1\xBF", std::nullopt},
      {"overlong in three bytes", "\xE0\x9F\xBF", std::nullopt},
      {"overlong in four bytes", "\xF0\x8F\xBF\xBF", std::nullopt},
      {"a surrogate", "\xED\xA0\x80", std::nullopt},
      {"past U+10FFFF", "\xF4\x90\x80\x80", std::nullopt},
      {"F5h", "\xF5\x80\x80\x80", std::nullopt},
      {"FFh", "\xFF", std::nullopt},
      {"cut short by the end", "\xE2\x82", std::nullopt},
      {"cut short by an ASCII byte",
       "\xE2\x82"
       "A",
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<Utf8Character> character = DecodeUtf8At(c.text, 0);
    ASSERT_EQ(character.has_value(), c.code.has_value());
    if (character) {
      EXPECT_EQ(character->code, *c.code);
      EXPECT_EQ(character->length, c.text.size());
    }
  }
  // Decoding starts at the offset given: C3 A9 is 3 * 64 + 29h = E9h.
  EXPECT_EQ(DecodeUtf8At("a\xC3\xA9", 1)->code, U'\u00E9');
}

TEST(EncodeUtf8, TheShortestFormAtEachLengthsEdges) {
  const char32_t codes[] = {0x00,   0x7F,   0x80,    0x7FF,    0x800,
                            0xFFFF, 0xD7FF, 0x10000, 0x10FFFF, 0x263A};
  // U+0000 needs the counted constructor, since a literal would end at its zero byte and give an
  // empty string. The forms stand in the same order as `codes`.
  const std::string forms[] = {
      std::string(1, '\0'), "\x7F",         "\xC2\x80",         "\xDF\xBF",         "\xE0\xA0\x80",
      "\xEF\xBF\xBF",       "\xED\x9F\xBF", "\xF0\x90\x80\x80", "\xF4\x8F\xBF\xBF", "\xE2\x98\xBA"};
  for (size_t i = 0; i < std::size(codes); ++i) {
    SCOPED_TRACE(static_cast<unsigned>(codes[i]));
    const std::string utf8 = EncodeUtf8(codes[i]);
    EXPECT_EQ(utf8, forms[i]);
    const std::optional<Utf8Character> back = DecodeUtf8At(utf8, 0);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->code, codes[i]);
  }
}

}  // namespace
}  // namespace mopkit
