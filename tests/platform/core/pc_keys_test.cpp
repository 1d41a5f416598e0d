// The PC's key numbers as the program's routines and the keyboard's users
// know them; the decoder and the routines take them from one header, so only
// this test holds them to the PC's own numbers.
#include "platform/core/pc_keys.h"

#include <gtest/gtest.h>

#include <string>

namespace mopkit {
namespace {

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
  EXPECT_EQ(std::string(kKeyUp), std::string("\0H", 2));
  EXPECT_EQ(std::string(ExtendedKey(kScanCtrlRight)), std::string("\0t", 2));
  EXPECT_EQ(std::string(kKeyEnter), "\r");
}

}  // namespace
}  // namespace mopkit
