#include "platform/terminal/cell_display.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/cp437.h"
#include "tests/platform/terminal/vterm_screen.h"

namespace mopkit {
namespace {

size_t Index(int row, int column) {
  return static_cast<size_t>((row - 1) * kScreenColumns + column - 1);
}
ScreenCell& At(ScreenImage& screen, int row, int column) { return screen[Index(row, column)]; }

void Put(ScreenImage& screen, int row, int column, std::string_view text, uint8_t attribute) {
  for (const char c : text) At(screen, row, column++) = {static_cast<uint8_t>(c), attribute};
}

// A screen with some text in a few colours.
ScreenImage SampleScreen() {
  ScreenImage screen{};
  Put(screen, 1, 1, " MOPKIT 1.0 ", 0x1F);
  Put(screen, 8, 10, "\xC9\xCD\xCD\xBB", 0x07);
  Put(screen, 12, 21, "Thanks!", 0x0F);
  Put(screen, 25, 75, "bar  \xDB", 0x70);
  return screen;
}

// The grid of glyphs and the grid of colours the terminal shows, against the screen.
void ExpectTerminalShows(const VtScreen& terminal, const ScreenImage& screen, int rows = 25,
                         int columns = 80) {
  for (int row = 1; row <= rows; ++row) {
    std::u32string shown;
    std::u32string wanted;
    for (int column = 1; column <= columns; ++column) {
      shown += terminal.cell(row, column).ch;
      wanted += Cp437ToUnicode(screen[Index(row, column)].character);
    }
    EXPECT_TRUE(shown == wanted) << "row " << row;
  }
  for (int row = 1; row <= rows; ++row) {
    for (int column = 1; column <= columns; ++column) {
      const CellStyle style = StyleFor(screen[Index(row, column)].attribute, ColourMode::kSixteen);
      const VtCell cell = terminal.cell(row, column);
      const int foreground =
          style.foreground >= 90 ? style.foreground - 90 + 8 : style.foreground - 30;
      ASSERT_EQ(cell.foreground, foreground) << "row " << row << " column " << column;
      ASSERT_EQ(cell.background, style.background - 40) << "row " << row << " column " << column;
    }
  }
}

TEST(Display, FirstUpdateDrawsEverythingAndAnUnchangedScreenWritesNothing) {
  const ScreenImage screen = SampleScreen();
  Display display(ColourMode::kSixteen, {}, 25, 80);
  VtScreen terminal(25, 80);
  terminal.feed("left over from the shell\r\n$ ");
  terminal.feed(display.update(screen, {}));
  ExpectTerminalShows(terminal, screen);
  EXPECT_EQ(display.update(screen, {}), "");
  EXPECT_EQ(terminal.lines_scrolled_off(), 0);
}

TEST(Display, OneChangedCellWritesAShortSequence) {
  ScreenImage screen = SampleScreen();
  Display display(ColourMode::kSixteen, {}, 25, 80);
  VtScreen terminal(25, 80);
  terminal.feed(display.update(screen, {}));
  At(screen, 13, 40) = {'\x18', 0x4E};
  const std::string change = display.update(screen, {});
  terminal.feed(change);
  EXPECT_LE(change.size(), 24u) << change;
  ExpectTerminalShows(terminal, screen);

  // A run of cells in one colour changes the rendition once.
  Put(screen, 20, 5, "abcdefgh", 0x1F);
  const std::string run = display.update(screen, {});
  EXPECT_EQ(std::count(run.begin(), run.end(), 'm'), 1) << run;
  terminal.feed(run);
  ExpectTerminalShows(terminal, screen);
}

TEST(Display, EveryByteShowsAsItsGlyphAndNoControlByteReachesTheTerminal) {
  ScreenImage screen{};
  for (int byte = 0; byte < 256; ++byte) {
    At(screen, 1 + byte / 64, 1 + byte % 64) = {static_cast<uint8_t>(byte),
                                                static_cast<uint8_t>(byte & 0x7F)};
  }
  for (const ColourMode mode :
       {ColourMode::kSixteen, ColourMode::kEight, ColourMode::kMonochrome}) {
    SCOPED_TRACE(static_cast<int>(mode));
    Display display(mode, {"\x1b[3 q", "\x1b[1 q"}, 25, 80);
    const std::string out = display.update(screen, {3, 3, true, CursorShape::kBlock});
    for (size_t at = 0; at < out.size(); ++at) {
      const auto byte = static_cast<unsigned char>(out[at]);
      if (byte == 0x1B) {
        ASSERT_LT(at + 1, out.size());
        ASSERT_EQ(out[at + 1], '[') << "at " << at;  // only control sequences
        at += 2;
        while (at < out.size() && static_cast<unsigned char>(out[at]) < 0x40) ++at;
        continue;
      }
      ASSERT_GE(byte, 0x20) << "at " << at;
      ASSERT_NE(byte, 0x7F) << "at " << at;
      if (byte == 0xC2) {  // U+0080-U+00BF: none of them C1 controls
        ASSERT_LT(at + 1, out.size());
        ASSERT_GE(static_cast<unsigned char>(out[at + 1]), 0xA0) << "at " << at;
      }
    }
    if (mode == ColourMode::kSixteen) {
      VtScreen terminal(25, 80);
      terminal.feed(out);
      for (int byte = 0; byte < 256; ++byte) {
        EXPECT_EQ(terminal.cell(1 + byte / 64, 1 + byte % 64).ch,
                  Cp437ToUnicode(static_cast<uint8_t>(byte)))
            << "byte " << byte;
      }
    }
  }
}

TEST(Display, SmallerTerminalShowsWhatFitsAndNeverScrolls) {
  const ScreenImage screen = SampleScreen();
  Display display(ColourMode::kSixteen, {}, 20, 60);
  VtScreen terminal(20, 60);
  terminal.feed(display.update(screen, {25, 80, true, CursorShape::kUnderline}));
  ExpectTerminalShows(terminal, screen, 20, 60);
  EXPECT_EQ(terminal.lines_scrolled_off(), 0);
  EXPECT_EQ(terminal.cursor_row(), 20);  // the cursor as near its cell as the terminal allows
  EXPECT_EQ(terminal.cursor_column(), 60);
}

TEST(Display, ResizedOrInvalidatedItRedrawsEverything) {
  ScreenImage screen = SampleScreen();
  Display display(ColourMode::kSixteen, {}, 25, 80);
  (void)display.update(screen, {});

  // Grown: the screen in the top-left corner, the rest in the terminal's own colours.
  display.resize(30, 100);
  VtScreen larger(30, 100);
  larger.feed(std::string(100 * 29, '#'));
  larger.feed(display.update(screen, {}));
  ExpectTerminalShows(larger, screen);
  for (int row = 1; row <= 30; ++row) {
    for (int column = row <= 25 ? 81 : 1; column <= 100; ++column) {
      const VtCell cell = larger.cell(row, column);
      ASSERT_EQ(cell.ch, U' ') << row << "," << column;
      ASSERT_EQ(cell.background, -1) << row << "," << column;
    }
  }
  EXPECT_EQ(larger.lines_scrolled_off(), 0);

  // After a suspension the terminal holds whatever the shell left there.
  display.invalidate();
  VtScreen terminal(30, 100);
  terminal.feed("$ fg\r\n");
  At(screen, 2, 2) = {'!', 0x0C};
  terminal.feed(display.update(screen, {}));
  ExpectTerminalShows(terminal, screen);
}

TEST(Display, CursorShownHiddenAndShaped) {
  const ScreenImage screen = SampleScreen();
  Display display(ColourMode::kSixteen, {"\x1b[3 q", "\x1b[1 q"}, 25, 80);
  VtScreen terminal(25, 80);
  terminal.feed(display.update(screen, {}));
  EXPECT_FALSE(terminal.cursor_visible());
  EXPECT_FALSE(display.shaped_cursor());

  terminal.feed(display.update(screen, {12, 30, true, CursorShape::kUnderline}));
  EXPECT_TRUE(terminal.cursor_visible());
  EXPECT_EQ(terminal.cursor_shape(), VTERM_PROP_CURSORSHAPE_UNDERLINE);
  EXPECT_EQ(terminal.cursor_row(), 12);
  EXPECT_EQ(terminal.cursor_column(), 30);
  EXPECT_TRUE(display.shaped_cursor());

  // Drawing elsewhere brings the cursor back to its cell.
  ScreenImage changed = screen;
  At(changed, 3, 70) = {'Z', 0x07};
  terminal.feed(display.update(changed, {12, 30, true, CursorShape::kBlock}));
  EXPECT_EQ(terminal.cell(3, 70).ch, U'Z');
  EXPECT_EQ(terminal.cursor_shape(), VTERM_PROP_CURSORSHAPE_BLOCK);
  EXPECT_EQ(terminal.cursor_row(), 12);
  EXPECT_EQ(terminal.cursor_column(), 30);
  EXPECT_TRUE(terminal.cursor_visible());

  terminal.feed(display.update(changed, {12, 30, false, CursorShape::kBlock}));
  EXPECT_FALSE(terminal.cursor_visible());

  terminal.feed(display.park_cursor({1, 1, false, CursorShape::kBlock}));
  EXPECT_EQ(terminal.cursor_row(), 1);
  EXPECT_EQ(terminal.cursor_column(), 1);
}

TEST(Display, NoShapeSentToATerminalWithoutShapes) {
  Display display(ColourMode::kEight, {}, 25, 80);
  const std::string out = display.update(SampleScreen(), {5, 5, true, CursorShape::kBlock});
  EXPECT_EQ(out.find(" q"), std::string::npos);
  EXPECT_FALSE(display.shaped_cursor());
}

TEST(Display, ShapeFollowsTheScanLines) {
  EXPECT_EQ(ShapeFor(6, 7), CursorShape::kUnderline);
  EXPECT_EQ(ShapeFor(7, 7), CursorShape::kUnderline);
  EXPECT_EQ(ShapeFor(1, 7), CursorShape::kBlock);
  EXPECT_EQ(ShapeFor(0, 7), CursorShape::kBlock);
}

}  // namespace
}  // namespace mopkit
