/*
 * Checks what the opening screen, the banner and the farewell leave on a simulated PC, reading
 * characters and attribute bytes back cell by cell. Each test builds its own TestPc, so no screen
 * or clock carries over to the next. The two timed tests set the clock to 1000 seconds, run the
 * code and turn the tick count back into seconds, so they measure the PC's own time.
 */
#include "app/banner.h"

#include <gtest/gtest.h>

#include "platform/core/pc_screen.h"
#include "platform/test_host/test_host.h"
#include "screen/screen_writer.h"

namespace mopkit {
namespace {

TEST(BeginScreen, ClearsInGreyOnBlackWhateverTheCurrentColoursAndShowsTheTitle) {
  TestPc pc;
  int16_t column = 1;
  ShowText(5, column, 15, 4, "left over");  // leaves bright white on red current
  BeginScreen();
  EXPECT_EQ(pc.row_text(1, 1, 12), " MOPKIT 1.0 ");
  // The high half of an attribute byte is the background, the low half the text: 0x1F is bright
  // white on blue, 0x07 grey on black.
  for (int cell = 1; cell <= 12; ++cell) EXPECT_EQ(pc.attr_at(1, cell), 0x1F);
  EXPECT_EQ(pc.row_text(1, 13, 80), std::string(68, ' '));
  EXPECT_EQ(pc.attr_at(1, 13), 0x07);
  EXPECT_EQ(pc.row_text(5), std::string(80, ' '));
  EXPECT_EQ(pc.attr_at(25, 80), 0x07);
}

TEST(Banner, FrameRuleAndCentredLinesForThreeSeconds) {
  TestPc pc;
  pc.host.set_time(1000.0);
  ShowBanner();
  EXPECT_EQ(pc.char_at(8, 10), 0xC9);
  EXPECT_EQ(pc.char_at(14, 70), 0xBC);
  EXPECT_EQ(pc.char_at(10, 10), 0xCC);
  EXPECT_EQ(pc.char_at(10, 70), 0xB9);
  struct Line {
    int row, column;
    std::string text;
  };
  for (const Line& line : {Line{9, 29, "Tallowfen presents....."},
                           Line{11, 20, "MOPKIT - A mail packet and reply manager"},
                           Line{12, 16, "For Lumenview, Corvo and other QWK mail readers."}}) {
    SCOPED_TRACE(line.text);
    const int last = line.column + static_cast<int>(line.text.size()) - 1;
    EXPECT_EQ(pc.row_text(line.row, line.column, last), line.text);
    EXPECT_EQ(pc.char_at(line.row, line.column - 1), ' ');
    EXPECT_EQ(pc.attr_at(line.row, line.column), 0x0F);
  }
  // The rights notice is centred on row 13 inside the frame.
  const std::string notice = pc.row_text(13, 11, 69);
  const size_t first = notice.find_first_not_of(' ');
  ASSERT_NE(first, std::string::npos);
  const size_t length = notice.find_last_not_of(' ') - first + 1;
  // The slice starts at column 11 and first counts from 0, hence 11 + first. The lines above
  // follow the same rule: 40 characters start at 40 - 20 = 20.
  EXPECT_EQ(11 + first, 40 - length / 2);
  EXPECT_EQ(pc.attr_at(13, static_cast<int>(11 + first)), 0x0F);
  const double seconds = pc.host.ticks() * 86400.0 / kTicksPerDay - 1000.0;
  EXPECT_GE(seconds, 3.0);
  // At about 18.2 ticks a second, 0.2 seconds leaves room for three ticks.
  EXPECT_LT(seconds, 3.2);
}

TEST(Farewell, StandsThreeSecondsAndLeavesABlankBrightWhiteScreenWithTheCursorHome) {
  TestPc pc;
  pc.host.set_time(1000.0);
  EXPECT_THROW(SayFarewell(), ProgramEnded);
  const double seconds = pc.host.ticks() * 86400.0 / kTicksPerDay - 1000.0;
  EXPECT_GE(seconds, 3.0);
  EXPECT_LT(seconds, 3.2);
  EXPECT_TRUE(pc.host.program_ended);
  for (int row = 1; row <= kScreenRows; ++row) {
    EXPECT_EQ(pc.row_text(row), std::string(80, ' ')) << row;
    EXPECT_EQ(pc.attr_at(row, 1), 0x0F);
    EXPECT_EQ(pc.attr_at(row, 80), 0x0F);
  }
  EXPECT_EQ(pc.machine.cursor().row, 1);
  EXPECT_EQ(pc.machine.cursor().column, 1);
}

}  // namespace
}  // namespace mopkit
