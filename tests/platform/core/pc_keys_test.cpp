// The PC's key numbers as the program's routines and the keyboard's users
// know them; the decoder and the routines take them from one header, so only
// this test holds them to the PC's own numbers.
#include "platform/core/pc_keys.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace mopkit {
namespace {

// The expected numbers are written out and not taken from the header, so a changed constant fails
// here. Alt with a letter follows the key's place on the keyboard and not the alphabet: Q is 16, A
// is 30 and Z is 44, which rules out counting on from 'a'. Ctrl with a letter does follow the
// alphabet, as D is 4 and T is 20.
TEST(PcKeys, TheScanCodesAndCharactersOfThePc) {
  struct Case {
    const char* name;
    int value;
    int pc;
  };
  const Case cases[] = {
      {"Home", kScanHome, 71},
      {"Up", kScanUp, 72},
      {"PgUp", kScanPgUp, 73},
      {"Left", kScanLeft, 75},
      {"Right", kScanRight, 77},
      {"End", kScanEnd, 79},
      {"Down", kScanDown, 80},
      {"PgDn", kScanPgDn, 81},
      {"Ins", kScanIns, 82},
      {"Del", kScanDel, 83},
      {"Ctrl+Left", kScanCtrlLeft, 115},
      {"Ctrl+Right", kScanCtrlRight, 116},
      {"F1", kScanF1, 59},
      {"F11", kScanF11, 133},
      {"Shift+Tab", kScanShiftTab, 15},
      {"Alt+A", ScanAltLetter('a'), 30},
      {"Alt+Q", ScanAltLetter('q'), 16},
      {"Alt+Z", ScanAltLetter('z'), 44},
      {"Alt+M", ScanAltLetter('m'), 50},
      {"Alt+1", kScanAlt1, 120},
      {"Ctrl+D", kCharCtrlD, 4},
      {"Backspace", kCharBackspace, 8},
      {"Enter", kCharEnter, 13},
      {"Ctrl+T", kCharCtrlT, 20},
      {"Esc", kCharEsc, 27},
      {"Space", kCharSpace, 32},
  };
  for (const Case& c : cases) EXPECT_EQ(c.value, c.pc) << c.name;
}

TEST(PcKeys, AnExtendedKeyIsNulAndItsScanCode) {
  // The length of 2 is needed because the literal begins with a NUL, at which a plain C string
  // would end. 'H' is code 72, the scan code of Up, and 't' is 116, that of Ctrl+Right.
  EXPECT_EQ(std::string(kKeyUp), std::string("\0H", 2));
  EXPECT_EQ(std::string(ExtendedKey(kScanCtrlRight)), std::string("\0t", 2));
  EXPECT_EQ(std::string(kKeyEnter), "\r");
}

// One key in the console's string form, with what PcKey should read from it. A plain key has scan
// 0 and an extended key has character NUL, while last_code is the number of the final byte in
// both.
struct KeyCase {
  const char* name;
  std::string_view form;
  bool extended;
  int scan;
  char character;
  int last_code;
  // Marks the rows that take part in the comparison of every pair; the other rows are only read.
  bool named;
};
// Every key the program names, then plain characters and NUL+scan forms.
constexpr KeyCase kKeyCases[] = {
    {"Ctrl+D", kKeyCtrlD, false, 0, 4, 4, true},
    {"Backspace", kKeyBackspace, false, 0, 8, 8, true},
    {"Enter", kKeyEnter, false, 0, 13, 13, true},
    {"Ctrl+T", kKeyCtrlT, false, 0, 20, 20, true},
    {"Esc", kKeyEsc, false, 0, 27, 27, true},
    {"Space", kKeySpace, false, 0, ' ', 32, true},
    {"Home", kKeyHome, true, 71, '\0', 71, true},
    {"Up", kKeyUp, true, 72, '\0', 72, true},
    {"PgUp", kKeyPgUp, true, 73, '\0', 73, true},
    {"Left", kKeyLeft, true, 75, '\0', 75, true},
    {"Right", kKeyRight, true, 77, '\0', 77, true},
    {"End", kKeyEnd, true, 79, '\0', 79, true},
    {"Down", kKeyDown, true, 80, '\0', 80, true},
    {"PgDn", kKeyPgDn, true, 81, '\0', 81, true},
    {"Ins", kKeyIns, true, 82, '\0', 82, true},
    {"Del", kKeyDel, true, 83, '\0', 83, true},
    {"Ctrl+Left", kKeyCtrlLeft, true, 115, '\0', 115, true},
    {"Ctrl+Right", kKeyCtrlRight, true, 116, '\0', 116, true},
    {"a letter", "a", false, 0, 'a', 'a', false},
    {"a capital P, which shares Down's code", "P", false, 0, 'P', 80, false},
    {"code 127", "\x7F", false, 0, '\x7F', 127, false},
    {"code 255", "\xFF", false, 0, '\xFF', 255, false},
    {"NUL and a blank (Alt+D)", ExtendedKey(ScanAltLetter('d')), true, 32, '\0', 32, false},
    {"NUL and the code of Enter", ExtendedKey(13), true, 13, '\0', 13, false},
    {"NUL and NUL", ExtendedKey(0), true, 0, '\0', 0, false},
    {"NUL and code 255", ExtendedKey(255), true, 255, '\0', 255, false},
    {"Ctrl+@, as the terminal sends it", ExtendedKey(kScanCtrl2), true, 3, '\0', 3, false},
};

TEST(PcKey, ReadsTheConsolesForm) {
  for (const KeyCase& c : kKeyCases) {
    SCOPED_TRACE(c.name);
    const PcKey key(c.form);
    // The scan code alone cannot tell the two kinds apart: NUL and NUL is an extended key with
    // scan 0, the same value a plain key has.
    EXPECT_EQ(key.is_extended(), c.extended);
    EXPECT_EQ(key.scan(), c.scan);
    EXPECT_EQ(key.character(), c.character);
    // The code is an unsigned byte value: '\xFF' must give 255 and not -1, even where char is
    // signed.
    EXPECT_EQ(key.last_code(), c.last_code);
    EXPECT_TRUE(key == c.form);
  }
}

// Each named key is itself and no other, whatever their last codes share.
TEST(PcKey, EqualsOnlyItsOwnNamedKey) {
  // Each named key meets all named keys, itself included, so both equal and unequal results are
  // checked. The expected answer comes from comparing the string forms.
  for (const KeyCase& a : kKeyCases) {
    for (const KeyCase& b : kKeyCases) {
      if (!a.named || !b.named) continue;
      // Equality is checked against a string form here and against another PcKey on the next line,
      // as callers can use either.
      EXPECT_EQ(PcKey(a.form) == b.form, a.form == b.form) << a.name << " and " << b.name;
      EXPECT_EQ(PcKey(a.form) == PcKey(b.form), a.form == b.form) << a.name << " and " << b.name;
    }
  }
  struct Case {
    const char* name;
    std::string_view form;
    std::string_view unlike;
  };
  // These pairs share their last byte and differ in the leading NUL or its absence: "P" and Down
  // both end in 80, Alt+D and Space both end in 32.
  const Case look_alikes[] = {
      {"a capital P is not Down", "P", kKeyDown},
      {"a capital H is not Up", "H", kKeyUp},
      {"Alt+D is not Space", ExtendedKey(ScanAltLetter('d')), kKeySpace},
      {"NUL and 13 is not Enter", ExtendedKey(13), kKeyEnter},
      {"NUL and 27 is not Esc", ExtendedKey(27), kKeyEsc},
  };
  for (const Case& c : look_alikes) {
    SCOPED_TRACE(c.name);
    // Confirms that the pair really shares its last code; otherwise the inequality below would
    // prove nothing about look-alikes.
    EXPECT_EQ(PcKey(c.form).last_code(), PcKey(c.unlike).last_code());
    EXPECT_FALSE(PcKey(c.form) == c.unlike);
    EXPECT_TRUE(PcKey(c.form) != PcKey(c.unlike));
  }
}

}  // namespace
}  // namespace mopkit
