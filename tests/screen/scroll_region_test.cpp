/*
 * Checks that ScrollRegion moves a rectangle of the screen by one row, up for direction 1 and down
 * for -1, and writes a text on the row this frees. StripScreen fills a TestPc with one letter a
 * row, so a moved row is recognised by its letter; the tests then read characters and attributes
 * back. The last test starts from a bare TestPc, because its rectangle begins in the screen's
 * first cell.
 */
#include "screen/scroll_region.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "platform/test_host/test_host.h"
#include "screen/screen_writer.h"

namespace mopkit {
namespace {

// Rows 8-19 each show their own letter over columns 15-63 in attribute 07h;
// the cell above-left of the rectangle (row 8, column 15) has its own
// attribute, unlike the rectangle's corner and its neighbours.
struct StripScreen {
  StripScreen() {
    for (int16_t row = 8; row <= 19; ++row) {
      FastWrite(std::string(49, static_cast<char>('a' + row - 8)), row, 15, 0x07);
    }
    FastWrite("+", 8, 15, 0x1E);
    FastWrite("a", 8, 16, 0x2F);
    FastWrite("b", 9, 15, 0x3A);
  }
  TestPc pc;
};

TEST(ScrollRegion, UpMovesTheRectangleAndWritesTheTextOnTheFreedBottomRow) {
  StripScreen screen;
  TestPc& pc = screen.pc;
  // Drops the calls recorded so far, so the count at the end covers ScrollRegion alone.
  pc.host.clear_records();
  ScrollRegion(9, 16, 18, 62, 1, 1, "new");

  // One row up: row 9 now holds the 'c' written on row 10, and row 17 the 'k' of row 18.
  for (int row = 9; row <= 17; ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(pc.row_text(row, 16, 62), std::string(47, static_cast<char>('a' + row - 7)));
    EXPECT_EQ(pc.char_at(row, 15), 'a' + row - 8);  // left of it stays
    EXPECT_EQ(pc.char_at(row, 63), 'a' + row - 8);  // right of it stays
  }
  EXPECT_EQ(pc.row_text(18, 16, 62), "new" + std::string(44, ' '));
  for (int column = 16; column <= 62; ++column) EXPECT_EQ(pc.attr_at(18, column), 0x1E);
  EXPECT_EQ(pc.row_text(19, 16, 62), std::string(47, 'l'));

  // The whole move is one BIOS call.
  int bios_calls = 0;
  for (const InterruptRecord& call : pc.host.interrupt_calls) bios_calls += call.vector == 0x10;
  EXPECT_EQ(bios_calls, 1);
}

TEST(ScrollRegion, DownWritesTheTextOnTheTopRow) {
  StripScreen screen;
  TestPc& pc = screen.pc;
  ScrollRegion(9, 16, 18, 62, 1, -1, "top");
  EXPECT_EQ(pc.row_text(9, 16, 62), "top" + std::string(44, ' '));
  EXPECT_EQ(pc.attr_at(9, 16), 0x1E);
  EXPECT_EQ(pc.attr_at(9, 62), 0x1E);
  // One row down: row 10 holds the 'b' of row 9 and row 18 the 'j' of row 17, while row 18's own
  // 'k' is gone.
  for (int row = 10; row <= 18; ++row) {
    EXPECT_EQ(pc.row_text(row, 16, 62), std::string(47, static_cast<char>('a' + row - 9))) << row;
  }
  EXPECT_EQ(pc.row_text(19, 16, 62), std::string(47, 'l'));
}

TEST(ScrollRegion, EmptyTextLeavesTheFreedRowBlank) {
  StripScreen screen;
  ScrollRegion(9, 16, 18, 62, 1, 1, "");
  EXPECT_EQ(screen.pc.row_text(18, 16, 62), std::string(47, ' '));
  EXPECT_EQ(screen.pc.attr_at(18, 40), 0x1E);
}

TEST(ScrollRegion, OtherDirectionsLeaveTheScreenAlone) {
  for (const int16_t direction : std::initializer_list<int16_t>{0, 2, -2}) {
    SCOPED_TRACE(direction);
    StripScreen screen;
    TestPc& pc = screen.pc;
    pc.host.clear_records();
    ScrollRegion(9, 16, 18, 62, 1, direction, "text");
    EXPECT_TRUE(pc.host.interrupt_calls.empty());
    for (int row = 10; row <= 19; ++row) {
      EXPECT_EQ(pc.row_text(row, 15, 63), std::string(49, static_cast<char>('a' + row - 8)));
    }
  }
}

TEST(ScrollRegion, RectangleAtTheScreensCornerTakesTheCornerCellsAttribute) {
  TestPc pc;
  FastWrite("xy", 1, 1, 0x4E);
  FastWrite("zw", 2, 1, 0x07);
  ScrollRegion(1, 1, 2, 2, 1, 1, "n");
  EXPECT_EQ(pc.row_text(1, 1, 2), "zw");
  EXPECT_EQ(pc.row_text(2, 1, 2), "n ");
  // No cell lies above and left of row 1, column 1, so the corner itself supplies 4Eh. It has to
  // be read before the move, which puts the 'z' and its 07h there.
  EXPECT_EQ(pc.attr_at(2, 1), 0x4E);
}

}  // namespace
}  // namespace mopkit
