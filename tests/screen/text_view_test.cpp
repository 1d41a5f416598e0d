/*
 * Drives the text viewer on a simulated PC and checks the screen it leaves, the alerts it counts
 * and the time it takes. ViewRun holds the arguments and calls TextView. A test either runs the
 * view through with a list of keys, or starts it and waits for its next poll so that it can look
 * at the screen between keys. Calls made straight to view() have no such pause, so keys the view
 * needs must be queued first. Manual scrolling comes first, then the frame's shape and limits,
 * then the two modes that scroll by themselves.
 */
#include "screen/text_view.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/machine.h"
#include "platform/core/pc_clock.h"
#include "platform/core/pc_colours.h"
#include "platform/core/pc_keys.h"
#include "platform/core/registers.h"
#include "platform/program/hardware.h"
#include "platform/test_host/test_host.h"
#include "screen/screen_writer.h"
#include "tests/screen/key_lists.h"
#include "tests/support/dialogue_run.h"

namespace mopkit {
namespace {

constexpr std::string_view kF1 = ExtendedKey(kScanF1);

// Frame from column 10 to 43: the text in columns 11-40, the divider in 41,
// the marker in 42. Lines are white on blue, the frame grey on blue.
constexpr int16_t kTop = 5;
// The other columns follow from this one and the width: text from 10 + 1 = 11 to 10 + 30 = 40,
// then divider, marker and right edge in 41, 42 and 43. A change here or to the width must also
// reach kMarkerColumn and the literal columns in the tests.
constexpr int16_t kLeft = 10;
constexpr int16_t kWidth = 30;
constexpr int kMarkerColumn = 42;
// In an attribute byte the high four bits are the background and the low four the foreground, so
// 0x1F is colour 15 on colour 1. The pause test takes the marker's attribute apart in the same
// way.
constexpr uint8_t kTextAttr = 0x1F;
constexpr uint8_t kFrameAttr = 0x17;

// The count must not be negative, since the cast would make it an enormous length.
std::string Repeat(int count, char c) { return std::string(static_cast<size_t>(count), c); }

double Seconds(uint32_t ticks) { return ticks / kTicksPerSecond; }

// The viewer's arguments, which outlive the run's machine.
struct ViewArguments {
  // The first five fields are given in this order by ViewRun's constructor. The last three keep
  // their defaults there, and a test may change them before it starts the view.
  int16_t count;
  int16_t visible;
  int16_t mode;
  int16_t style;
  std::vector<std::string> lines;
  int16_t top = kTop;
  int16_t left = kLeft;
  int16_t width = kWidth;
};

// The order of the bases matters: ViewArguments is built before DialogueRun and destroyed after
// it, so the arguments exist for as long as the run can use them. The lambda holds this object's
// address, so a copy's run would still work on the original's arguments.
struct ViewRun : ViewArguments, test_support::DialogueRun {
  ViewRun(int16_t line_count, int16_t rows, int16_t view_mode = 0, int16_t box_style = 1)
      : ViewArguments{line_count, rows, view_mode, box_style,
                      test_support::NumberedRows("Line", line_count)},
        DialogueRun([this] { view(); }) {}

  // TextView may lower `visible` through this call, so afterwards the field holds the number of
  // rows really shown.
  void view() {
    TextView(top, left, kBrightWhite, kGrey, kBlue, style, count, visible, width, lines, "[Title]",
             mode);
  }
  double elapsed() const { return Seconds(pc.host.ticks()); }

  // For example "lines 2-11, marker 18 on row 4".
  std::string state() const {
    // The text starts at left + 1 and "Line " takes five characters, so the number begins at left
    // + 6, column 16 by default. The marker's column is fixed, so this fits only the default left
    // edge and width. `visible` is read after the view may have lowered it.
    return test_support::WindowState(pc, {"lines", top, visible, left + 6, kMarkerColumn});
  }
};

// For ten rows from row 5 the lines fill rows 6 to 15 and the bottom edge is row 5 + 10 + 1 = 16.
// A row of the frame is 34 cells: left edge, 30 of text, divider, marker and right edge. In the
// top row the title follows the corner and two edge characters, and 21 more fill up the 30.
TEST(TextView, FrameDividerTitleAndLines) {
  ViewRun view(25, 10);
  TestPc& pc = view.pc;
  view.start();
  // The view has finished drawing by the time it polls for a key, so the screen can be read from
  // here on.
  ASSERT_TRUE(pc.host.wait_for_poll());

  EXPECT_EQ(pc.row_text(5, 10, 43), "\xC9\xCD\xCD[Title]" + Repeat(21, '\xCD') + "\xCB\xCD\xBB");
  EXPECT_EQ(pc.row_text(6, 10, 43), "\xBALine 001" + Repeat(22, ' ') + "\xBA\x19\xBA");
  EXPECT_EQ(pc.row_text(7, 10, 43), "\xBALine 002" + Repeat(22, ' ') + "\xBA \xBA");
  EXPECT_EQ(pc.row_text(15, 10, 43), "\xBALine 010" + Repeat(22, ' ') + "\xBA \xBA");
  EXPECT_EQ(pc.row_text(16, 10, 43), "\xC8" + Repeat(30, '\xCD') + "\xCA\xCD\xBC");
  EXPECT_EQ(pc.row_attrs(5, 10, 43), Repeat(34, kFrameAttr));
  // The marker is in the text's colours, the divider in the frame's.
  EXPECT_EQ(pc.row_attrs(6, 10, 43), "\x17" + Repeat(30, kTextAttr) + "\x17\x1F\x17");

  pc.host.press(std::string(kKeyEsc));
  ASSERT_TRUE(pc.host.wait_for_end());
  EXPECT_EQ(view.alerts(), 0);
  EXPECT_EQ(view.visible, 10);
}

TEST(TextView, ManualKeys) {
  struct Case {
    const char* name;
    int16_t count;
    int16_t visible;
    KeyList keys;
    std::string state;
    int alerts;
  };
  const Case cases[] = {
      {"start", 25, 10, {}, "lines 1-10, marker 25 on row 1", 0},
      {"down three", 25, 10, Keys(3, kKeyDown), "lines 4-13, marker 18 on row 3", 0},
      {"down to line 8: 8 / 1.5 + 0.5", 25, 10, Keys(7, kKeyDown), "lines 8-17, marker 18 on row 5",
       0},
      {"down and up again", 25, 10, Keys(3, kKeyDown) + Keys(3, kKeyUp),
       "lines 1-10, marker 25 on row 1", 0},
      {"up on the first line", 25, 10, {kKeyUp}, "lines 1-10, marker 25 on row 1", 1},
      {"end", 25, 10, {kKeyEnd}, "lines 16-25, marker 24 on row 10", 0},
      {"down at the end", 25, 10, {kKeyEnd, kKeyDown}, "lines 16-25, marker 24 on row 10", 1},
      {"end at the end", 25, 10, {kKeyEnd, kKeyEnd}, "lines 16-25, marker 24 on row 10", 1},
      {"up from the end", 25, 10, {kKeyEnd, kKeyUp}, "lines 15-24, marker 18 on row 10", 0},
      {"home", 25, 10, {kKeyEnd, kKeyHome}, "lines 1-10, marker 25 on row 1", 0},
      {"home on the first line", 25, 10, {kKeyHome}, "lines 1-10, marker 25 on row 1", 1},
      {"page down", 25, 10, {kKeyPgDn}, "lines 11-20, marker 18 on row 7", 0},
      {"page down stops at the end",
       25,
       10,
       {kKeyPgDn, kKeyPgDn},
       "lines 16-25, marker 24 on row 10",
       1},
      {"page up from the end", 25, 10, {kKeyEnd, kKeyPgUp}, "lines 6-15, marker 18 on row 4", 0},
      {"page up stops at the top",
       25,
       10,
       {kKeyDown, kKeyPgUp},
       "lines 1-10, marker 25 on row 1",
       1},
      {"a short text refuses the downward keys",
       3,
       10,
       {kKeyDown, kKeyEnd, kKeyPgDn},
       "lines 1-3, marker 25 on row 1",
       3},
      {"a short text refuses the upward keys",
       3,
       10,
       {kKeyUp, kKeyHome, kKeyPgUp},
       "lines 1-3, marker 25 on row 1",
       3},
      {"a single line",
       1,
       10,
       {kKeyUp, kKeyDown, kKeyHome, kKeyEnd, kKeyPgUp, kKeyPgDn},
       "lines 1-1, marker 8 on row 1",
       6},
      {"other keys are refused",
       25,
       10,
       {kKeyEnter, kKeySpace, "a", "\t", kKeyIns, kF1, kKeyDown},
       "lines 2-11, marker 18 on row 1",
       6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ViewRun view(c.count, c.visible);
    // Esc is added to close the view. Closing leaves the window on the screen, which is why the
    // state can still be read afterwards.
    ASSERT_TRUE(view.run(c.keys + KeyList{kKeyEsc}));
    EXPECT_EQ(view.state(), c.state);
    EXPECT_EQ(view.alerts(), c.alerts);
    EXPECT_EQ(view.visible, std::min(c.count, c.visible));
  }
}

// Only modes 1 and 2 scroll by themselves, which starts with a second's wait.
TEST(TextView, EveryOtherModeScrollsByHand) {
  for (const int16_t mode : {int16_t{0}, int16_t{3}, int16_t{-1}}) {
    SCOPED_TRACE(mode);
    ViewRun view(25, 10, mode);
    ASSERT_TRUE(view.run({kKeyDown, kKeyEsc}));
    EXPECT_EQ(view.state(), "lines 2-11, marker 18 on row 1");
    EXPECT_EQ(view.alerts(), 0);
    // An automatic mode would have waited a second before its first step, so a short run shows
    // that the key did the scrolling.
    EXPECT_LT(view.elapsed(), 0.5);
  }
}

TEST(TextView, AShortTextLowersTheRowsAndTheFrame) {
  ViewRun view(3, 10);
  ASSERT_TRUE(view.run({kKeyEsc}));
  EXPECT_EQ(view.visible, 3);
  // Three lines from row 6 put the bottom edge on row 5 + 3 + 1 = 9. Ten rows would have put it on
  // 16.
  EXPECT_EQ(view.pc.row_text(9, 10, 43), "\xC8" + Repeat(30, '\xCD') + "\xCA\xCD\xBC");
  EXPECT_EQ(view.pc.row_text(10, 10, 43), Repeat(34, ' '));
}

TEST(TextView, LinesAreCutOrPaddedToTheWidth) {
  ViewRun view(3, 3);
  // 31 characters for 30 columns: the b lands in column 40 and the c is dropped.
  view.lines[1] = Repeat(29, 'a') + "bc";
  view.lines[2] = "";
  view.lines[3] = "short";
  view.lines.resize(3);  // no entry 3 at all: shown blank
  view.pc.host.queue_key(std::string(kKeyEsc));
  // Marks the row where the empty line goes, in another colour, so that a line which is skipped
  // instead of written as blanks would show.
  FastWrite(Repeat(30, '#'), 7, 11, 0x07);
  view.view();
  EXPECT_EQ(view.pc.row_text(6, 11, 40), Repeat(29, 'a') + "b");
  // Columns 41 to 80: the three cells of the frame, then 37 blanks, so the dropped character has
  // not spilled to the right.
  EXPECT_EQ(view.pc.row_text(6, 41), "\xBA\x19\xBA" + Repeat(37, ' '));
  EXPECT_EQ(view.pc.row_text(7, 11, 40), Repeat(30, ' '));
  EXPECT_EQ(view.pc.row_attrs(7, 11, 40), Repeat(30, kTextAttr));
  EXPECT_EQ(view.pc.row_text(8, 11, 40), Repeat(30, ' '));
}

// A step of one line moves the rows already shown with a single video BIOS scroll, then fills in
// the one that is new. Down scrolls the strip up (function 6) and up scrolls it down (function 7).
TEST(TextView, OneLineStepsScrollTheStripAndWriteOneLine) {
  struct Case {
    const char* name;
    KeyList before;
    std::string_view key;
    uint8_t function;
    std::string state;
  };
  const Case cases[] = {
      {"down", {}, kKeyDown, 0x06, "lines 2-11, marker 18 on row 1"},
      {"up", {kKeyEnd}, kKeyUp, 0x07, "lines 15-24, marker 18 on row 10"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ViewRun view(25, 10);
    TestPc& pc = view.pc;
    view.start(c.before);
    ASSERT_TRUE(pc.host.wait_for_poll());
    // Drawing the window makes records of its own. They are cleared here so that the one call
    // counted below belongs to the step.
    pc.host.clear_records();
    pc.host.press(std::string(c.key));
    ASSERT_TRUE(pc.host.wait_for_poll());
    ASSERT_EQ(pc.host.interrupt_calls.size(), 1u);
    EXPECT_EQ(pc.host.interrupt_calls[0].vector, 0x10);
    EXPECT_EQ(HighByte(pc.host.interrupt_calls[0].in.ax), c.function);
    // The BIOS counts rows and columns from 0, so both corners are one less than the screen
    // positions. The strip ends at column 40 and leaves the divider and marker out.
    EXPECT_EQ(pc.host.interrupt_calls[0].in.cx, JoinBytes(5, 10));   // row 6, column 11
    EXPECT_EQ(pc.host.interrupt_calls[0].in.dx, JoinBytes(14, 39));  // row 15, column 40
    EXPECT_EQ(view.state(), c.state);
    // The row uncovered by the scroll must have the text's colours too, and the divider must not
    // have moved along.
    for (int row = 6; row <= 15; ++row) {
      SCOPED_TRACE(row);
      EXPECT_EQ(pc.row_attrs(row, 11, 40), Repeat(30, kTextAttr));
      EXPECT_EQ(pc.char_at(row, 41), 0xBA);
    }
  }
}

// Styles 5 to 8 use the same three divider characters as 1 to 4. Two lines from row 6 put the
// bottom edge on row 5 + 2 + 1 = 8.
TEST(TextView, TheDividerMatchesTheBoxStyle) {
  struct Case {
    int16_t style;
    uint8_t top, line, bottom;
  };
  const Case cases[] = {
      {1, 0xCB, 0xBA, 0xCA}, {2, 0xD1, 0xB3, 0xCF}, {3, 0xD2, 0xBA, 0xD0}, {4, 0xC2, 0xB3, 0xC1},
      {5, 0xCB, 0xBA, 0xCA}, {6, 0xD1, 0xB3, 0xCF}, {7, 0xD2, 0xBA, 0xD0}, {8, 0xC2, 0xB3, 0xC1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    ViewRun view(2, 2, 0, c.style);
    ASSERT_TRUE(view.run({kKeyEsc}));
    EXPECT_EQ(view.pc.char_at(5, 41), c.top);
    EXPECT_EQ(view.pc.char_at(6, 41), c.line);
    EXPECT_EQ(view.pc.char_at(8, 41), c.bottom);
  }
}

// With no lines or no rows, TextView returns before it draws, reads a key or changes `visible`: a
// count of 0 leaves 10 rows at 10, where a short text would lower them.
TEST(TextView, NothingToShowDrawsNothing) {
  struct Case {
    const char* name;
    int16_t count;
    int16_t visible;
    int16_t visible_after;
  };
  const Case cases[] = {
      {"no lines", 0, 10, 10},
      {"a negative count", -3, 10, 10},
      {"no rows", 5, 0, 0},
      {"negative rows", 5, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The array is built for five lines and the count replaced afterwards, so only the count
    // passed to the view is zero or negative.
    ViewRun view(5, c.visible);
    view.count = c.count;
    view.view();  // no key queued: a wait for one would end the program
    EXPECT_FALSE(view.pc.host.program_ended);
    EXPECT_EQ(view.visible, c.visible_after);
    for (int row = 1; row <= kScreenRows; ++row) EXPECT_EQ(view.pc.row_text(row), Repeat(80, ' '));
  }
}

// Frames that pass the screen's edge: what lies beyond it is dropped, video
// memory past the screen stays as it was, nothing wraps onto the next row
// and the screen does not scroll.
TEST(TextView, AFramePastTheScreenWritesNothingOffIt) {
  struct Case {
    const char* name;
    int16_t top, left, width, style;
    KeyList keys;
    int first_row, first_column;  // the frame's corner on the screen
    std::string row_25;           // columns first_column to 80 of row 25
  };
  const Case cases[] = {
      {"past row 25",
       17,
       1,
       20,
       1,
       {},
       17,
       1,
       "\xC8Line 008" + Repeat(12, ' ') + "\xCA\xCD\xBC" + Repeat(56, '.')},
      {"past row 25, one line down",
       17,
       1,
       20,
       1,
       {kKeyDown},
       17,
       1,
       "\xC8Line 009" + Repeat(12, ' ') + "\xCA\xCD\xBC" + Repeat(56, '.')},
      {"past column 80", 5, 60, 30, 1, {}, 5, 60, Repeat(21, '.')},
      {"past both, shadowed", 20, 65, 30, 5, {kKeyDown, kKeyPgDn}, 20, 65, "\xC8Line 016       "},
      {"the last cell of the screen",
       18,
       50,
       30,
       1,
       {kKeyDown},
       18,
       50,
       "\xC8Line 008" + Repeat(22, ' ')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ViewRun view(25, 10, 0, c.style);
    view.top = c.top;
    view.left = c.left;
    view.width = c.width;
    // Dots over the whole screen make a stray blank or character visible.
    for (int16_t row = 1; row <= kScreenRows; ++row) FastWrite(Repeat(80, '.'), row, 1, 0x07);
    std::array<uint8_t, 4096> beyond_before{};
    // The 4096 bytes just after the screen's page, where cells past row 25 would land.
    PeekBlock(kColourVideoSegment, kVideoPageBytes, beyond_before);
    ASSERT_TRUE(view.run(c.keys + KeyList{kKeyEsc}));

    std::array<uint8_t, 4096> beyond_after{};
    PeekBlock(kColourVideoSegment, kVideoPageBytes, beyond_after);
    EXPECT_EQ(beyond_after, beyond_before);
    EXPECT_EQ(view.pc.row_text(25, c.first_column), c.row_25);
    for (int row = 1; row <= kScreenRows; ++row) {
      SCOPED_TRACE(row);
      // Above the frame whole rows must still be dots, below its top the columns to its left. Text
      // running past column 80 would show up there on the next row. A frame in column 1 leaves
      // nothing to compare.
      const int outside = row < c.first_row ? 80 : c.first_column - 1;
      EXPECT_EQ(view.pc.row_text(row, 1, 80).substr(0, static_cast<size_t>(outside)),
                Repeat(outside, '.'));
    }
    // The corner is still in its place, so writing the last cell of row 25 has not moved the
    // screen up.
    EXPECT_EQ(view.pc.char_at(c.first_row, c.first_column), 0xC9);
  }
}

TEST(TextView, ModeTwoWithATextThatFitsClosesThreeSecondsOn) {
  ViewRun view(3, 10, 2);
  view.view();  // no key is read: no key queued, and the program does not end
  EXPECT_FALSE(view.pc.host.program_ended);
  EXPECT_EQ(view.alerts(), 1);
  // A text with n lines more than its rows closes after n + 3 seconds: here 0 + 3, in the next
  // test 2 + 3.
  EXPECT_GE(view.elapsed(), 3.0);
  EXPECT_LT(view.elapsed(), 3.5);  // the alert takes three ticks
  EXPECT_EQ(view.state(), "lines 1-3, marker 25 on row 1");
}

TEST(TextView, ModeTwoScrollsALineASecondToTheEnd) {
  ViewRun view(12, 10, 2);
  // Keys other than Space do nothing, one taken a step.
  for (const auto key : {kKeyEsc, kKeyDown, std::string_view("a")})
    view.pc.host.queue_key(std::string(key));
  view.view();
  EXPECT_EQ(view.state(), "lines 3-12, marker 24 on row 10");
  EXPECT_EQ(view.alerts(), 1);
  // Two steps of a second, a second more to find the end, then two.
  EXPECT_GE(view.elapsed(), 5.0);
  EXPECT_LT(view.elapsed(), 5.7);
}

// The text fits, so the first second already ends at the last line. The view sounds its alert and
// stays open, and the x closes it although it means nothing to a manual view.
TEST(TextView, ModeOneAtTheEndWaitsForAnyKey) {
  ViewRun view(3, 10, 1);
  TestPc& pc = view.pc;
  view.start();
  ASSERT_TRUE(pc.host.wait_for_poll());
  EXPECT_EQ(view.alerts(), 1);
  EXPECT_GE(view.elapsed(), 1.0);
  EXPECT_LT(view.elapsed(), 1.3);
  EXPECT_FALSE(pc.host.ended());
  pc.host.press("x");
  ASSERT_TRUE(pc.host.wait_for_end());
  EXPECT_EQ(view.alerts(), 1);
}

TEST(TextView, ModeOneSpacePausesWithTheMarkerCyclingColours) {
  ViewRun view(12, 10, 1);
  TestPc& pc = view.pc;
  view.start();
  // After a second the first step: the program takes a key if there is one.
  ASSERT_TRUE(pc.host.wait_for_poll());
  EXPECT_EQ(view.state(), "lines 2-11, marker 18 on row 10");
  EXPECT_EQ(pc.attr_at(15, kMarkerColumn), kTextAttr);

  pc.host.press(" ");
  std::vector<int> colours;
  // Sixteen steps cover the whole cycle of fifteen colours and the first one again. The marker
  // goes from 2 up to 15, then to 1, so it skips 0.
  for (int step = 0; step < 16; ++step) {
    ASSERT_TRUE(pc.host.wait_for_poll());
    EXPECT_EQ(view.state(), "lines 2-11, marker 18 on row 10");
    colours.push_back(pc.attr_at(15, kMarkerColumn) & 0x0F);
    EXPECT_EQ(pc.attr_at(15, kMarkerColumn) >> 4, int{kBlue});
    // While paused, keys other than Space are taken and thrown away, Esc among them, so the view
    // neither closes nor moves.
    pc.host.press(step % 2 == 0 ? "x" : std::string(kKeyEsc));  // dropped
  }
  EXPECT_EQ(colours, (std::vector<int>{2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 1, 2}));

  pc.host.press(" ");  // resumes
  ASSERT_TRUE(pc.host.wait_for_poll());
  EXPECT_EQ(view.state(), "lines 3-12, marker 24 on row 10");
  EXPECT_EQ(pc.attr_at(15, kMarkerColumn), kTextAttr);
  EXPECT_EQ(view.alerts(), 0);

  pc.host.press("x");  // no Space: the view reaches the end and waits
  ASSERT_TRUE(pc.host.wait_for_poll());
  EXPECT_EQ(view.alerts(), 1);
  EXPECT_FALSE(pc.host.ended());
  pc.host.press("q");
  ASSERT_TRUE(pc.host.wait_for_end());
}

}  // namespace
}  // namespace mopkit
