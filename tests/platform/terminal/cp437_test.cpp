/*
 * Checks the code page 437 conversions in both directions. Each byte must map to something
 * displayable, and a sample of glyphs pins the exact code points and their UTF-8 forms. The way
 * back is narrower, since control bytes must not come out of it.
 */
#include "platform/core/cp437.h"

#include <gtest/gtest.h>

namespace mopkit {
namespace {

TEST(Cp437, EveryByteIsAGlyphNeverAControlCharacter) {
  for (int byte = 0; byte < 256; ++byte) {
    SCOPED_TRACE(byte);
    const char32_t code = Cp437ToUnicode(static_cast<uint8_t>(byte));
    EXPECT_GE(code, U' ');
    EXPECT_FALSE(code >= 0x7F && code <= 0x9F);
  }
}

TEST(Cp437, KnownGlyphs) {
  struct Case {
    uint8_t byte;
    char32_t code;
    const char* utf8;
  };
  // The samples cover one, two and three UTF-8 bytes: 41h stays one byte, 82h becomes C3 A9 and
  // B3h becomes E2 94 82.
  const Case cases[] = {
      {0x00, U' ', " "},
      {0x08, U'\u25D8', "\xE2\x97\x98"},
      {0x10, U'\u25BA', "\xE2\x96\xBA"},
      {0x11, U'\u25C4', "\xE2\x97\x84"},
      {0x12, U'\u2195', "\xE2\x86\x95"},
      {0x18, U'\u2191', "\xE2\x86\x91"},
      {0x19, U'\u2193', "\xE2\x86\x93"},
      {0x41, U'A', "A"},
      {0x7F, U'\u2302', "\xE2\x8C\x82"},
      {0x82, U'\u00E9', "\xC3\xA9"},
      {0xB3, U'\u2502', "\xE2\x94\x82"},
      {0xBA, U'\u2551', "\xE2\x95\x91"},
      {0xC9, U'\u2554', "\xE2\x95\x94"},
      {0xCC, U'\u2560', "\xE2\x95\xA0"},
      {0xCD, U'\u2550', "\xE2\x95\x90"},
      {0xDB, U'\u2588', "\xE2\x96\x88"},
      {0xFF, U'\u00A0', "\xC2\xA0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.byte));
    EXPECT_EQ(Cp437ToUnicode(c.byte), c.code);
    EXPECT_EQ(Cp437ToUtf8(c.byte), c.utf8);
  }
}

TEST(Cp437, BackFromUnicodeOnlyToPrintableBytes) {
  for (int byte = 0; byte < 256; ++byte) {
    SCOPED_TRACE(byte);
    const auto back = UnicodeToCp437(Cp437ToUnicode(static_cast<uint8_t>(byte)));
    // Bytes 01h to 1Fh and 7Fh have glyphs but are controls when sent: 18h shows as U+2191, which
    // must not turn back into 18h.
    const bool printable = (byte >= 0x20 && byte < 0x7F) || byte >= 0x80;
    if (printable) {
      EXPECT_EQ(back, byte);
    } else if (back) {
      EXPECT_EQ(*back, ' ');  // 00h shows as a blank, which reads back as one
    }
  }
  EXPECT_FALSE(UnicodeToCp437(U'\u20AC'));
  EXPECT_FALSE(UnicodeToCp437(U'\t'));
}

}  // namespace
}  // namespace mopkit
