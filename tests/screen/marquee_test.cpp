#include "screen/marquee.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/machine.h"
#include "platform/core/pc_clock.h"
#include "platform/core/pc_colours.h"
#include "platform/core/pc_keys.h"
#include "platform/core/pc_screen.h"
#include "platform/program/console.h"
#include "platform/test_host/test_host.h"

namespace mopkit {
namespace {

constexpr int16_t kForeground = kYellow;
constexpr int16_t kBackground = kBlue;
constexpr char kMessageAttribute = static_cast<char>(Attribute(kForeground, kBackground));
const std::string kBlankRow(80, ' ');
// The screen a test machine starts with: blanks in grey on black.
const std::string kBlankAttrs(80, '\x07');

std::vector<std::string> ScreenText(const TestPc& pc) {
  std::vector<std::string> rows;
  for (int row = 1; row <= kScreenRows; ++row) rows.push_back(pc.row_text(row));
  return rows;
}

// A row that shows text from column first (1-based) on blanks.
std::string RowWith(int first, const std::string& text) {
  std::string row = kBlankRow;
  row.replace(static_cast<size_t>(first - 1), text.size(), text);
  return row;
}

// A poll that finds the buffer empty: the routine goes on to its next step.
void NoKey(TestPc& pc) { pc.host.press(""); }

TEST(Marquee, CentresWithHalvesToEvenAndWritesColumnZeroBack) {
  struct Case {
    const char* name;
    int16_t column;
    std::string text;
    int16_t column_after;
    int start;
  };
  const Case cases[] = {
      {"column 0 is 40, length 10 starts at 35", 0, "ABCDEFGHIJ", 40, 35},
      {"length 10 on column 40", 40, "ABCDEFGHIJ", 40, 35},
      {"length 7: 36.5 goes to 36", 40, "ABCDEFG", 40, 36},
      {"length 9: 35.5 goes to 36", 40, "ABCDEFGHI", 40, 36},
      {"length 5 on column 20: 17.5 goes to 18", 20, "ABCDE", 20, 18},
      {"length 1 on column 7: 6.5 goes to 6", 7, "A", 7, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestPc pc;
    pc.host.queue_key("x");
    int16_t column = c.column;
    Marquee(12, column, kForeground, kBackground, c.text);
    EXPECT_EQ(column, c.column_after);
    EXPECT_EQ(pc.row_text(12), RowWith(c.start, c.text));
    const int last = c.start + static_cast<int>(c.text.size()) - 1;
    EXPECT_EQ(pc.row_attrs(12, c.start, last), std::string(c.text.size(), kMessageAttribute));
    EXPECT_EQ(pc.attr_at(12, c.start - 1), 0x07);
    EXPECT_EQ(pc.attr_at(12, last + 1), 0x07);
  }
}

TEST(Marquee, DropsWhatFallsOffTheScreen) {
  struct Case {
    const char* name;
    int16_t row;
    int16_t column;
    std::string text;
    int shown_row;  // 0: the screen stays as it was
    std::string shown;
  };
  const Case cases[] = {
      {"before column 1", 5, 3, "ABCDEFGHIJ", 5, RowWith(1, "DEFGHIJ")},
      {"after column 80, no wrap to the next row", 5, 78, "ABCDEFGHIJ", 5, RowWith(73, "ABCDEFGH")},
      {"wider than the screen", 5, 40, std::string(90, 'W'), 5, std::string(80, 'W')},
      {"starting past column 80", 5, 90, "ABCD", 0, ""},
      {"ending before column 1", 5, -10, "ABCD", 0, ""},
      {"row 0", 0, 40, "ABCD", 0, ""},
      {"row 26", kScreenRows + 1, 40, "ABCD", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestPc pc;
    pc.host.queue_key("x");
    int16_t column = c.column;
    Marquee(c.row, column, kForeground, kBackground, c.text);
    std::vector<std::string> expected(kScreenRows, kBlankRow);
    if (c.shown_row != 0) expected[static_cast<size_t>(c.shown_row - 1)] = c.shown;
    EXPECT_EQ(ScreenText(pc), expected);
  }
}

// Each step shows the text turned one more character to the left, waits a
// tenth of a second on the clock and polls once.
TEST(Marquee, RotatesOneCharacterEachStep) {
  TestPc pc;
  int16_t column = 40;
  pc.host.start([&] { Marquee(10, column, kForeground, kBackground, "ABCD"); });
  const char* const steps[] = {"ABCD", "BCDA", "CDAB", "DABC", "ABCD", "BCDA"};
  uint32_t ticks = pc.host.ticks();
  for (const char* step : steps) {
    SCOPED_TRACE(step);
    ASSERT_TRUE(pc.host.wait_for_poll());
    EXPECT_EQ(pc.row_text(10), RowWith(38, step));
    EXPECT_EQ(pc.row_attrs(10, 38, 41), std::string(4, kMessageAttribute));
    // 0.1 s is just under two ticks; the clock moves a tick at every reading.
    const uint32_t elapsed = pc.host.ticks() - ticks;
    EXPECT_GE(elapsed, 2U);
    EXPECT_LE(elapsed, 3U);
    ticks = pc.host.ticks();
    NoKey(pc);
  }
  ASSERT_TRUE(pc.host.wait_for_poll());
  pc.host.press("x");
  ASSERT_TRUE(pc.host.wait_for_end());
  // The message stays where the key found it.
  EXPECT_EQ(pc.row_text(10), RowWith(38, "CDAB"));
}

// Up to the bottom right cell every step overwrites the one before in place:
// the screen never scrolls, whatever the text's last column.
TEST(Marquee, StepsInPlaceUpToTheLastCell) {
  struct Case {
    const char* name;
    int16_t row;
    int16_t column;
    int first;
  };
  const Case cases[] = {
      {"row 25 to column 80", 25, 76, 71},
      {"row 25 to column 79", 25, 75, 70},
      {"row 24 to column 80", 24, 76, 71},
  };
  const char* const steps[] = {"abcdefghij", "bcdefghija", "cdefghijab", "defghijabc"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestPc pc;
    int16_t column = c.column;
    pc.host.start([&] { Marquee(c.row, column, kForeground, kBackground, "abcdefghij"); });
    for (const char* step : steps) {
      SCOPED_TRACE(step);
      ASSERT_TRUE(pc.host.wait_for_poll());
      std::vector<std::string> expected(kScreenRows, kBlankRow);
      expected[static_cast<size_t>(c.row - 1)] = RowWith(c.first, step);
      EXPECT_EQ(ScreenText(pc), expected);
      EXPECT_EQ(pc.row_attrs(c.row, c.first, c.first + 9), std::string(10, kMessageAttribute));
      NoKey(pc);
    }
    ASSERT_TRUE(pc.host.wait_for_poll());
    pc.host.press("x");
    ASSERT_TRUE(pc.host.wait_for_end());
  }
}

TEST(Marquee, KeepsRotatingAcrossMidnight) {
  TestPc pc;
  pc.host.set_time(static_cast<double>(kSecondsPerDay) - 0.2);  // four ticks before midnight
  int16_t column = 40;
  pc.host.start([&] { Marquee(10, column, kForeground, kBackground, "ABC"); });
  const char* const steps[] = {"ABC", "BCA", "CAB", "ABC"};
  for (const char* step : steps) {
    SCOPED_TRACE(step);
    ASSERT_TRUE(pc.host.wait_for_poll());
    EXPECT_EQ(pc.row_text(10), RowWith(38, step));
    NoKey(pc);
  }
  ASSERT_TRUE(pc.host.wait_for_poll());
  // Four steps of about a tenth of a second: the clock is just past midnight,
  // not a day on.
  EXPECT_LT(pc.host.ticks(), 20U);
  pc.host.press("x");
  ASSERT_TRUE(pc.host.wait_for_end());
}

TEST(Marquee, AnEmptyTextWritesNothingAndWaitsForAKey) {
  TestPc pc;
  int16_t column = 0;
  pc.host.start([&] { Marquee(10, column, kForeground, kBackground, ""); });
  for (int step = 1; step <= 3; ++step) {
    SCOPED_TRACE(step);
    ASSERT_TRUE(pc.host.wait_for_poll());
    EXPECT_EQ(ScreenText(pc), std::vector<std::string>(kScreenRows, kBlankRow));
    EXPECT_EQ(pc.row_attrs(10), kBlankAttrs);
    NoKey(pc);
  }
  ASSERT_TRUE(pc.host.wait_for_poll());
  EXPECT_FALSE(pc.host.ended());
  pc.host.press("x");
  ASSERT_TRUE(pc.host.wait_for_end());
  EXPECT_EQ(column, 40);
}

TEST(Marquee, TakesTheEndingKeyAndNoOther) {
  struct Case {
    const char* name;
    std::vector<std::string> keys;
    std::string left;
  };
  const Case cases[] = {
      {"a character", {"a"}, ""},
      {"an extended key, both its characters", {std::string(kKeyUp)}, ""},
      {"a second key stays for the next reader",
       {"a", std::string(kKeyEnter)},
       std::string(kKeyEnter)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestPc pc;
    for (const std::string& key : c.keys) pc.host.queue_key(key);
    int16_t column = 40;
    Marquee(10, column, kForeground, kBackground, "ABCD");
    // One step ran: the text is shown unrotated.
    EXPECT_EQ(pc.row_text(10), RowWith(38, "ABCD"));
    EXPECT_EQ(PollKey(), c.left);
    EXPECT_EQ(PollKey(), "");
  }
}

}  // namespace
}  // namespace mopkit
