/*
 * Exercises text written straight into video memory, coloured and centred messages, timed pauses
 * and the alert tones on a simulated PC. A TestPc has to exist before a routine runs or a BIOS
 * data word in segment 40h is poked, because both act on its memory. Tests steer the fast writes
 * through those words, then read the bytes back from B800h or B000h, or look at the port reads and
 * interrupt flags recorded by the host. Table rows each get a new machine, so colours, cursor and
 * clock from one case can't leak into the next.
 */
#include "screen/screen_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/pc_screen.h"
#include "platform/program/console.h"
#include "platform/program/hardware.h"
#include "platform/test_host/test_host.h"

namespace mopkit {
namespace {

// The expected offset is ((row - 1) * columns + column - 1) * 2, since a cell takes two bytes. Row
// 25, column 80 gives (24 * 80 + 79) * 2 = 3998, the last cell of the page.
TEST(FastWrite, CellOffsetsInEightyAndFortyColumns) {
  struct Case {
    const char* name;
    uint16_t columns;
    int16_t row, column;
    uint16_t offset;
  };
  const Case cases[] = {
      {"top-left", 80, 1, 1, 0},
      {"bottom-right of 80 columns", 80, 25, 80, 3998},
      {"second row of 40 columns", 40, 2, 1, 80},
      {"middle of 80 columns", 80, 12, 40, (11 * 80 + 39) * 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestPc pc;
    // 40:4Ah is the BIOS's column count. With 40 there, row 2 starts at byte 80; a write that
    // assumed 80 columns would put it at 160.
    PokeWord(0x40, 0x4A, c.columns);
    FastWrite("Q", c.row, c.column, 0x1E);
    EXPECT_EQ(PeekByte(0xB800, c.offset), 'Q');
    // The attribute sits in the odd byte right after its character.
    EXPECT_EQ(PeekByte(0xB800, static_cast<uint16_t>(c.offset + 1)), 0x1E);
  }
}

// The attribute argument is wider than a byte: 0x1F0 has to arrive as 0xF0, with the high part
// dropped rather than spilling into the next cell. The colours and cursor set beforehand must come
// through unchanged, as callers mix fast writes with ordinary console output.
TEST(FastWrite, WritesTextAndLowByteOfAttributeWithoutTouchingCursorOrColours) {
  TestPc pc;
  SetColours(2, 3);
  PlaceCursor(5, 5);
  FastWrite("Hello", 3, 10, 0x1F0);
  EXPECT_EQ(pc.row_text(3, 10, 14), "Hello");
  for (int column = 10; column <= 14; ++column) EXPECT_EQ(pc.attr_at(3, column), 0xF0);
  // Column 15 is the first cell after the text and still has the attribute the screen started
  // with.
  EXPECT_EQ(pc.attr_at(3, 15), 0x07);
  EXPECT_EQ(pc.machine.cursor().row, 5);
  EXPECT_EQ(pc.machine.cursor().column, 5);
  EXPECT_EQ(pc.machine.text_attribute(), 0x32);
}

// Nothing is clipped here: cells are filled in memory order, so after column 80 of row 1 comes
// byte 160, which is row 2, column 1. FastWriteOnScreen is the variant that cuts the text instead.
TEST(FastWrite, RunsOnIntoTheNextRow) {
  TestPc pc;
  FastWrite("ABC", 1, 79, 7);
  EXPECT_EQ(pc.row_text(1, 79, 80), "AB");
  EXPECT_EQ(pc.char_at(2, 1), 'C');
}

// Even on the colour adapter, where a write waits on a port and switches interrupts, an empty text
// must return before doing either.
TEST(FastWrite, EmptyTextTouchesNothing) {
  TestPc pc;
  FastWrite("", 1, 1, 0x70);
  EXPECT_TRUE(pc.host.port_reads.empty());
  EXPECT_TRUE(pc.host.interrupt_flags.empty());
  EXPECT_EQ(pc.attr_at(1, 1), 0x07);
}

// In "Hi" the bytes go H, 0x70, i, 0x70, so offset 3 is the second attribute. B800h has to stay
// zero, which shows that the adapter chose the segment.
TEST(FastWrite, MonochromeWritesToB000WithoutPortsOrInterrupts) {
  TestPc pc({.adapter = VideoAdapter::kMonochrome});
  FastWrite("Hi", 1, 1, 0x70);
  EXPECT_EQ(PeekByte(0xB000, 0), 'H');
  EXPECT_EQ(PeekByte(0xB000, 3), 0x70);
  EXPECT_EQ(PeekByte(0xB800, 0), 0);
  EXPECT_TRUE(pc.host.port_reads.empty());
  EXPECT_TRUE(pc.host.interrupt_flags.empty());
}

TEST(FastWrite, ColourPathWaitsOnTheStatusPortFromTheBiosDataArea) {
  struct Case {
    const char* name;
    uint16_t equipment;
  };
  // Every equipment value but 30h in bits 4-5 takes the colour path.
  for (const Case& c :
       {Case{"colour 80x25", 0x0022}, Case{"colour 40x25", 0x0012}, Case{"EGA/VGA", 0x0002}}) {
    SCOPED_TRACE(c.name);
    TestPc pc;
    PokeWord(0x40, 0x10, c.equipment);
    // The word at 40:63h is the CRT controller's base port. The status port lies 6 above it, so
    // 0x3D4 leads to 0x3DA.
    PokeWord(0x40, 0x63, 0x3D4);
    FastWrite("AB", 2, 1, 0x07);
    ASSERT_FALSE(pc.host.port_reads.empty());
    EXPECT_TRUE(std::all_of(pc.host.port_reads.begin(), pc.host.port_reads.end(),
                            [](uint16_t port) { return port == 0x3DA; }));
    // Two retrace starts per character: each needs at least two reads.
    EXPECT_GE(pc.host.port_reads.size(), 8u);
    // One switch off and one on for two characters: interrupts stay off for the whole text instead
    // of being toggled per character.
    EXPECT_EQ(pc.host.interrupt_flags, (std::vector<bool>{false, true}));
    EXPECT_TRUE(pc.machine.interrupts_enabled());
    EXPECT_EQ(pc.row_text(2, 1, 2), "AB");
  }
}

// The two BIOS words are used independently. The equipment word still selects the colour path and
// B800h, while the status port is derived from the controller word: 0x3B4 + 6 = 0x3BA.
TEST(FastWrite, StatusPortFollowsTheCrtControllerWord) {
  TestPc pc;
  PokeWord(0x40, 0x63, 0x3B4);  // a colour equipment word with a mono controller port
  FastWrite("A", 1, 1, 7);
  ASSERT_FALSE(pc.host.port_reads.empty());
  EXPECT_EQ(pc.host.port_reads.front(), 0x3BA);
  EXPECT_EQ(PeekByte(0xB800, 0), 'A');
}

// The offsets of the colour adapter's segment that a write changed: the
// shown page and past it, where a row off the screen would land.
std::vector<size_t> ChangedOffsets(const std::function<void()>& write) {
  // A full 64 KB segment is compared. The loop counter has to be wider than 16 bits, or it would
  // wrap to 0 before reaching 0x10000. A write that stores the value already there goes unnoticed,
  // so the cases use visible letters on 0x1E, which differ from the blank cells in both bytes.
  std::vector<uint8_t> before(0x10000);
  for (size_t offset = 0; offset < before.size(); ++offset) {
    before[offset] = PeekByte(0xB800, static_cast<uint16_t>(offset));
  }
  write();
  std::vector<size_t> changed;
  for (size_t offset = 0; offset < before.size(); ++offset) {
    if (PeekByte(0xB800, static_cast<uint16_t>(offset)) != before[offset])
      changed.push_back(offset);
  }
  return changed;
}

// Clipping must pair the surviving characters with the right columns. "ABCDE" at column -1 puts A
// on -1, B on 0 and C on 1, so "CDE" is shown from column 1. The 82-character text at column 0
// loses one character at either end.
TEST(FastWriteOnScreen, DropsWhatFallsOffEachEdge) {
  struct Case {
    const char* name;
    int16_t row, column;
    std::string text;
    int16_t shown_column;  // where the part kept starts
    std::string shown;
  };
  const Case cases[] = {
      {"left: the head is dropped", 3, -1, "ABCDE", 1, "CDE"},
      {"wholly left of column 1", 3, -4, "ABC", 0, ""},
      {"right: the tail is dropped, not wrapped", 3, 78, "ABCDE", 78, "ABC"},
      {"wholly right of column 80", 3, 81, "ABC", 0, ""},
      {"row above the screen", 0, 10, "ABCDE", 0, ""},
      {"row below the screen", kScreenRows + 1, 10, "ABCDE", 0, ""},
      {"wider than the screen: both ends dropped", 3, 0, "<" + std::string(80, 'x') + ">", 1,
       std::string(80, 'x')},
      {"bottom right corner exactly", 25, 76, "ABCDE", 76, "ABCDE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestPc pc;
    const std::vector<size_t> changed =
        ChangedOffsets([&c] { FastWriteOnScreen(c.text, c.row, c.column, 0x1E); });
    std::vector<size_t> expected;
    // Both bytes of a kept cell must change, and nothing else. "CDE" at row 3, column 1 starts at
    // (2 * 80 + 0) * 2 = 320 and covers offsets 320 to 325. With nothing shown the loop doesn't
    // run, so a shown_column of 0 is never used.
    for (size_t i = 0; i < c.shown.size() * 2; ++i) {
      expected.push_back(static_cast<size_t>(((c.row - 1) * 80 + c.shown_column - 1) * 2) + i);
    }
    EXPECT_EQ(changed, expected);
    if (c.shown.empty()) continue;
    const auto last = static_cast<int>(c.shown_column + c.shown.size() - 1);
    EXPECT_EQ(pc.row_text(c.row, c.shown_column, last), c.shown);
    EXPECT_EQ(pc.row_attrs(c.row, c.shown_column, last), std::string(c.shown.size(), '\x1E'));
  }
}

// Column 0 centres on column 40 and a negative column centres on its absolute value; the start is
// the centre minus half the length, rounded down. For 23 characters that is 40 - 11 = 29, and for
// 10 characters on -20 it is 20 - 5 = 15. With 80 characters the result would be 0, so it is
// raised to 1.
TEST(ShowText, CentresAndWritesTheColumnBack) {
  struct Case {
    const char* name;
    int16_t column;
    std::string text;
    int16_t expected;
  };
  const Case cases[] = {
      {"20 characters centred", 0, std::string(20, 'x'), 30},
      {"23 characters centred, half truncated", 0, std::string(23, 'x'), 29},
      {"10 characters on column 20", -20, std::string(10, 'x'), 15},
      {"empty text centred", 0, "", 40},
      {"explicit column kept", 7, "abc", 7},
      {"too long to centre starts at column 1", 0, std::string(80, 'x'), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestPc pc;
    // ShowText overwrites its column argument, so the const case can't be passed directly.
    int16_t column = c.column;
    ShowText(4, column, 15, 1, c.text);
    EXPECT_EQ(column, c.expected);
    if (!c.text.empty()) {
      EXPECT_EQ(pc.char_at(4, c.expected), static_cast<uint8_t>(c.text[0]));
      EXPECT_EQ(pc.attr_at(4, c.expected), 0x1F);
    }
    EXPECT_EQ(pc.machine.text_attribute(), 0x1F);
  }
}

// The first call turns 0 into 30, and the second takes that 30 as an explicit column. Had the
// column stayed 0, "ab" would have been centred at 39.
TEST(ShowText, LeavesCursorAfterTextAndSecondCallReusesColumn) {
  TestPc pc;
  int16_t column = 0;
  ShowText(10, column, 15, 0, "What file extension?");
  EXPECT_EQ(pc.row_text(10, 30, 49), "What file extension?");
  EXPECT_EQ(pc.machine.cursor().row, 10);
  EXPECT_EQ(pc.machine.cursor().column, 50);
  ShowText(11, column, 7, 0, "ab");
  EXPECT_EQ(pc.row_text(11, 30, 31), "ab");
}

TEST(ShowText, EmptyTextStillSetsColoursAndCursor) {
  TestPc pc;
  int16_t column = 0;
  ShowText(5, column, 14, 4, "");
  EXPECT_EQ(pc.machine.text_attribute(), 0x4E);
  EXPECT_EQ(pc.machine.cursor().column, 40);
  EXPECT_EQ(pc.row_text(5), std::string(80, ' '));
}

// The low four bits of the foreground give the colour, 16 and above adds the blink bit 0x80, and
// the background is cut to three bits. For 31 on 1 that makes 0x0F + 0x10 + 0x80 = 0x9F; for 15 on
// 9 the background becomes 1, giving 0x1F.
TEST(ShowText, AForegroundFrom16OnBlinks) {
  struct Case {
    const char* name;
    int16_t foreground, background;
    uint8_t attribute;
  };
  const Case cases[] = {
      {"16: black, blinking", 16, 0, 0x80},
      {"31: bright white on blue, blinking", 31, 1, 0x9F},
      {"a background from 8 on keeps its three bits and does not blink", 15, 9, 0x1F},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestPc pc;
    int16_t column = 3;
    ShowText(2, column, c.foreground, c.background, "Hi");
    EXPECT_EQ(pc.attr_at(2, 3), c.attribute);
    EXPECT_EQ(pc.attr_at(2, 4), c.attribute);
    EXPECT_EQ(pc.machine.text_attribute(), c.attribute);
  }
}

// The clock in seconds after a pause that started at the given time.
double SecondsAfterPause(double start, int16_t seconds) {
  TestPc pc;
  pc.host.set_time(start);
  // On the program's thread, so that a pause that would never end fails the
  // test instead of hanging it.
  pc.host.start([seconds] { Pause(seconds); });
  // EXPECT rather than ASSERT, because a fatal assertion needs a function returning void.
  EXPECT_TRUE(pc.host.wait_for_end());
  return pc.host.ticks() * 86400.0 / kTicksPerDay;
}

// The clock goes back to 0 at midnight, so an end time past 86400 has to be carried over: 86398 +
// 3 is 1.0 on the new day. In the last case 86398.95 + 1 = 86399.95 is still before midnight, yet
// the pause has to end when the clock restarts instead of waiting another day. The 0.2 seconds of
// slack leaves room for the clock's coarse ticks.
TEST(Pause, WaitsItsSecondsAcrossMidnight) {
  struct Case {
    const char* name;
    double start;
    int16_t seconds;
    double end_at_least;
    double end_below;
  };
  const Case cases[] = {
      {"three seconds at noon", 43200.0, 3, 43203.0, 43203.2},
      {"zero returns at once", 500.0, 0, 500.0, 500.2},
      {"negative returns at once", 500.0, -5, 500.0, 500.2},
      {"three seconds from 86398 end at 1.0 after midnight", 86398.0, 3, 1.0, 1.2},
      {"one second from 86399 ends as the clock restarts", 86399.0, 1, 0.0, 0.2},
      {"one second whose end falls in the day's last tenth ends as the clock restarts", 86398.95, 1,
       0.0, 0.2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const double end = SecondsAfterPause(c.start, c.seconds);
    EXPECT_GE(end, c.end_at_least);
    EXPECT_LT(end, c.end_below);
  }
}

// The pause must run out while a key is waiting and leave that key for whoever polls next.
TEST(Pause, DoesNotReadTheKeyboard) {
  TestPc pc;
  pc.host.queue_key("x");
  Pause(1);
  EXPECT_EQ(PollKey(), "x");
}

TEST(Alert, ThreeTonesOfOneTickInOrder) {
  TestPc pc;
  Alert();
  EXPECT_EQ(pc.host.tones, (std::vector<ToneRecord>{{1000, 1.0F}, {1500, 1.0F}, {600, 1.0F}}));
}

}  // namespace
}  // namespace mopkit
