#include "screen/frames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <vector>

#include "platform/core/machine.h"
#include "platform/core/pc_screen.h"
#include "platform/program/hardware.h"
#include "platform/test_host/test_host.h"
#include "screen/screen_writer.h"

namespace mopkit {
namespace {

// Serves for attributes as well, since row_attrs gives one byte per cell: Times(61, 7) stands for
// 61 cells of attribute 7.
std::string Times(int count, char c) { return std::string(static_cast<size_t>(count), c); }

TEST(DrawBox, DoubleFrameOfTheBanner) {
  TestPc pc;
  // The corners are given as top, left, bottom, right and belong to the box. Columns 10-70 make 61
  // cells, of which 59 lie between the sides.
  DrawBox(8, 10, 14, 70, 1, 7, 0, "");
  EXPECT_EQ(pc.row_text(8, 10, 70), "\xC9" + Times(59, '\xCD') + "\xBB");
  for (int row = 9; row <= 13; ++row) {
    EXPECT_EQ(pc.row_text(row, 10, 70), "\xBA" + Times(59, ' ') + "\xBA") << "row " << row;
  }
  EXPECT_EQ(pc.row_text(14, 10, 70), "\xC8" + Times(59, '\xCD') + "\xBC");
  for (int row = 8; row <= 14; ++row) EXPECT_EQ(pc.row_attrs(row, 10, 70), Times(61, 7));
  EXPECT_EQ(pc.row_text(8, 1, 9), Times(9, ' '));
}

TEST(DrawBox, StylesPickTheirCharacterSets) {
  struct Case {
    int16_t style;
    std::string top, middle, bottom;
  };
  const Case cases[] = {
      {1, "\xC9\xCD\xBB", "\xBA \xBA", "\xC8\xCD\xBC"},
      {2, "\xD5\xCD\xB8", "\xB3 \xB3", "\xD4\xCD\xBE"},
      {3, "\xD6\xC4\xB7", "\xBA \xBA", "\xD3\xC4\xBD"},
      {4, "\xDA\xC4\xBF", "\xB3 \xB3", "\xC0\xC4\xD9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    TestPc pc;
    // Three rows by three columns is the smallest box that shows the corners, the lines and an
    // inner cell. The attribute is the background times 16 plus the text colour, here 1 * 16 + 15
    // = 0x1F.
    DrawBox(2, 2, 4, 4, c.style, 15, 1, "");
    EXPECT_EQ(pc.row_text(2, 2, 4), c.top);
    EXPECT_EQ(pc.row_text(3, 2, 4), c.middle);
    EXPECT_EQ(pc.row_text(4, 2, 4), c.bottom);
    EXPECT_EQ(pc.attr_at(3, 3), 0x1F);
  }
}

TEST(DrawBox, TitleOverwritesTopBorderFromLeftPlusThree) {
  TestPc pc;
  // The corner is in column 10 and the line in 11 and 12, so the ten characters of the title cover
  // 13-22 and the line goes on from 23.
  DrawBox(8, 10, 14, 70, 1, 7, 0, "[ Notice ]");
  EXPECT_EQ(pc.row_text(8, 10, 24), "\xC9\xCD\xCD[ Notice ]\xCD\xCD");
  EXPECT_EQ(pc.attr_at(8, 13), 7);
}

TEST(DrawBox, StyleZeroOnlyClearsEvenWithATitle) {
  TestPc pc;
  for (int16_t row = 4; row <= 7; ++row) FastWrite(std::string(10, 'x'), row, 1, 7);
  // Only columns 3-4 of rows 5-6 are cleared. A title drawn by mistake would start at column 3 + 3
  // = 6, outside this narrow box, and would show among the x's.
  DrawBox(5, 3, 6, 4, 0, 7, 1, "Title");
  EXPECT_EQ(pc.row_text(4, 1, 10), "xxxxxxxxxx");
  EXPECT_EQ(pc.row_text(5, 1, 10), "xx  xxxxxx");
  EXPECT_EQ(pc.row_text(6, 1, 10), "xx  xxxxxx");
  EXPECT_EQ(pc.row_text(7, 1, 10), "xxxxxxxxxx");
  EXPECT_EQ(pc.attr_at(5, 3), 0x17);
}

TEST(DrawBox, ShadowFallsLeftAndBelow) {
  TestPc pc;
  // A new screen reads as blanks, so a shadow made of blanks would not stand out there. Dots in
  // attribute 0x1E show which cells the shadow has replaced.
  for (int16_t row = 1; row <= 10; ++row) FastWrite(std::string(20, '.'), row, 1, 0x1E);
  DrawBox(3, 5, 6, 12, 5, 7, 0, "");
  EXPECT_EQ(pc.row_text(3, 5, 12), "\xC9" + Times(6, '\xCD') + "\xBB");  // style 1 frame
  EXPECT_EQ(pc.char_at(3, 4), '.');                                      // no shadow beside the top
  for (int row = 4; row <= 6; ++row) {
    EXPECT_EQ(pc.char_at(row, 4), ' ');
    EXPECT_EQ(pc.attr_at(row, 4), 0);
  }
  EXPECT_EQ(pc.row_text(7, 4, 10), Times(7, ' '));  // columns left-1 .. right-2
  EXPECT_EQ(pc.row_attrs(7, 4, 10), Times(7, 0));
  EXPECT_EQ(pc.char_at(7, 11), '.');  // right-1 on the row below stays
  EXPECT_EQ(pc.attr_at(7, 11), 0x1E);
}

TEST(DrawBox, TwoColumnsWide) {
  TestPc pc;
  // With two columns there is no room between the corners, so the count of line characters is zero
  // and the corners must stand next to each other.
  DrawBox(1, 1, 3, 2, 4, 7, 0, "");
  EXPECT_EQ(pc.row_text(1, 1, 2), "\xDA\xBF");
  EXPECT_EQ(pc.row_text(2, 1, 2), "\xB3\xB3");
  EXPECT_EQ(pc.row_text(3, 1, 2), "\xC0\xD9");
}

TEST(DrawDivider, HorizontalRuleJoinsTheFrameSides) {
  TestPc pc;
  DrawBox(8, 10, 14, 70, 1, 7, 0, "");
  // The divider uses the same left and right columns as the box, so its ends replace the two side
  // characters with joining ones. It has to be drawn after the box, which would otherwise clear
  // it.
  DrawDivider(10, 10, 10, 70, 1, 7, 0);
  EXPECT_EQ(pc.row_text(10, 10, 70), "\xCC" + Times(59, '\xCD') + "\xB9");
  EXPECT_EQ(pc.row_attrs(10, 10, 70), Times(61, 7));
}

TEST(DrawDivider, VerticalRule) {
  TestPc pc;
  DrawDivider(3, 40, 20, 40, 8, 7, 0);
  EXPECT_EQ(pc.char_at(3, 40), 0xC2);
  for (int row = 4; row <= 19; ++row) EXPECT_EQ(pc.char_at(row, 40), 0xB3) << row;
  EXPECT_EQ(pc.char_at(20, 40), 0xC1);
  EXPECT_EQ(pc.char_at(21, 40), ' ');
}

TEST(DrawDivider, EndsAndLineOfEveryStyle) {
  struct Case {
    int16_t style;
    std::string ends_and_line;  // first end, line, last end
  };
  const Case cases[] = {{1, "\xCC\xCD\xB9"}, {2, "\xC6\xCD\xB5"}, {3, "\xC7\xC4\xB6"},
                        {4, "\xC3\xC4\xB4"}, {5, "\xCB\xBA\xCA"}, {6, "\xD2\xBA\xD0"},
                        {7, "\xD1\xB3\xCF"}, {8, "\xC2\xB3\xC1"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    TestPc pc;
    // Styles 1-4 run along a row and 5-8 down a column. Style 4 is thus drawn from (5, 5) to (5,
    // 7) and style 5 from (5, 5) to (7, 5), three cells each: one end, one piece of line, the
    // other end.
    DrawDivider(5, 5, c.style < 5 ? 5 : 7, c.style < 5 ? 7 : 5, c.style, 7, 0);
    const std::string drawn = c.style < 5 ? pc.row_text(5, 5, 7)
                                          : std::string{static_cast<char>(pc.char_at(5, 5)),
                                                        static_cast<char>(pc.char_at(6, 5)),
                                                        static_cast<char>(pc.char_at(7, 5))};
    EXPECT_EQ(drawn, c.ends_and_line);
  }
}

constexpr size_t kPageBytes = kVideoPageBytes;

// Where a cell's character lies in the colour adapter's segment; its
// attribute follows.
size_t CellOffset(int row, int column) {
  // Rows and columns count from 1: (1, 1) lies at 0, (2, 1) at 160 and (25, 80) at 3998. Column 81
  // would give the offset of the next row's first cell, so callers must check the range first.
  return static_cast<size_t>(((row - 1) * 80 + column - 1) * 2);
}

// A frame partly off the screen, and a move of it that puts all of it on.
struct CutFrame {
  const char* name;
  bool divider;  // otherwise a titled box
  int16_t top, left, bottom, right, style;
  // Added to the frame's corners to bring all of it onto the screen: columns 72-85 moved by -20
  // become 52-65. For a shadowed box the move must leave room for the shadow too.
  int rows, columns;
};

// Draws the frame over a screen of dots, where it lies with the OnScreen
// routine or moved to where it fits with the plain one, and returns the colour
// adapter's whole segment: the shown page and past it, where a write off the
// screen's bottom would land.
std::vector<uint8_t> Drawn(const CutFrame& frame, bool on_screen) {
  TestPc pc;
  for (int16_t row = 1; row <= kScreenRows; ++row) FastWrite(std::string(80, '.'), row, 1, 0x1E);
  const int rows = on_screen ? 0 : frame.rows;
  const int columns = on_screen ? 0 : frame.columns;
  const auto top = static_cast<int16_t>(frame.top + rows);
  const auto left = static_cast<int16_t>(frame.left + columns);
  const auto bottom = static_cast<int16_t>(frame.bottom + rows);
  const auto right = static_cast<int16_t>(frame.right + columns);
  if (frame.divider) {
    (on_screen ? DrawDividerOnScreen : DrawDivider)(top, left, bottom, right, frame.style, 15, 1);
  } else {
    (on_screen ? DrawBoxOnScreen : DrawBox)(top, left, bottom, right, frame.style, 15, 1,
                                            "[ Cut ]");
  }
  std::vector<uint8_t> segment(0x10000);
  for (size_t offset = 0; offset < segment.size(); ++offset) {
    segment[offset] = PeekByte(0xB800, static_cast<uint16_t>(offset));
  }
  return segment;
}

// Every cell of the screen is compared, so a row that wrapped onto the next
// one's first columns shows as well as a missing piece.
TEST(FramesOnScreen, ShowWhatAFittingFrameShowsAndWriteNothingOffTheScreen) {
  const CutFrame cases[] = {
      {"box past column 80", false, 5, 72, 8, 85, 1, 0, -20},
      {"box past row 25", false, 21, 10, 28, 30, 2, -10, 0},
      {"shadowed box before column 1", false, 5, -3, 9, 10, 5, 0, 10},
      {"shadowed box above row 1", false, -2, 30, 4, 50, 7, 5, 0},
      {"vertical divider past row 25", true, 20, 40, 30, 40, 8, -10, 0},
      {"horizontal divider past column 80", true, 10, 70, 10, 90, 1, 0, -20},
  };
  for (const CutFrame& frame : cases) {
    SCOPED_TRACE(frame.name);
    const std::vector<uint8_t> fit = Drawn(frame, false);
    const std::vector<uint8_t> cut = Drawn(frame, true);
    // The fitting frame's picture moved back; what it would bring from off
    // the screen is the dotted background.
    std::vector<uint8_t> expected = fit;
    for (int row = 1; row <= kScreenRows; ++row) {
      for (int column = 1; column <= 80; ++column) {
        const int from_row = row + frame.rows;
        const int from_column = column + frame.columns;
        const bool on_screen =
            from_row >= 1 && from_row <= kScreenRows && from_column >= 1 && from_column <= 80;
        const size_t to = CellOffset(row, column);
        expected[to] = on_screen ? fit[CellOffset(from_row, from_column)] : '.';
        expected[to + 1] = on_screen ? fit[CellOffset(from_row, from_column) + 1] : 0x1E;
      }
    }
    for (int row = 1; row <= kScreenRows; ++row) {
      const auto first = static_cast<std::ptrdiff_t>(CellOffset(row, 1));
      EXPECT_EQ(std::vector<uint8_t>(cut.begin() + first, cut.begin() + first + 160),
                std::vector<uint8_t>(expected.begin() + first, expected.begin() + first + 160))
          << "row " << row;
    }
    EXPECT_TRUE(std::equal(cut.begin() + kPageBytes, cut.end(), expected.begin() + kPageBytes))
        << "written past the shown page";
  }
}

}  // namespace
}  // namespace mopkit
