#include "platform/terminal/cell_display.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/cp437.h"
#include "platform/core/pc_screen.h"
#include "platform/terminal/escape_sequences.h"
#include "platform/terminal/status_line.h"
#include "tests/support/terminal_screen.h"

namespace mopkit {
namespace {

using test_support::RawCell;
using test_support::TerminalScreen;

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

// The grid of glyphs, then the grid of colours, that the terminal shows over
// its first rows and columns, against the screen; the first difference named.
::testing::AssertionResult TerminalShows(const TerminalScreen& terminal, const ScreenImage& screen,
                                         int rows = kScreenRows, int columns = 80) {
  for (int row = 1; row <= rows; ++row) {
    std::u32string shown;
    std::u32string wanted;
    for (int column = 1; column <= columns; ++column) {
      shown += terminal.raw_cell(row, column).ch;
      wanted += Cp437ToUnicode(screen[Index(row, column)].character);
    }
    if (shown != wanted) return ::testing::AssertionFailure() << "text differs on row " << row;
  }
  for (int row = 1; row <= rows; ++row) {
    for (int column = 1; column <= columns; ++column) {
      const CellStyle style = StyleFor(screen[Index(row, column)].attribute, ColourMode::kSixteen);
      const RawCell cell = terminal.raw_cell(row, column);
      const int foreground =
          style.foreground >= 90 ? style.foreground - 90 + 8 : style.foreground - 30;
      if (cell.foreground != foreground || cell.background != style.background - 40) {
        return ::testing::AssertionFailure()
               << "colours differ at row " << row << " column " << column << ": " << cell.foreground
               << " on " << cell.background << " instead of " << foreground << " on "
               << style.background - 40;
      }
    }
  }
  return ::testing::AssertionSuccess();
}

void ExpectTerminalShows(const TerminalScreen& terminal, const ScreenImage& screen,
                         int rows = kScreenRows, int columns = 80) {
  EXPECT_TRUE(TerminalShows(terminal, screen, rows, columns));
}

TEST(Display, FirstUpdateDrawsEverythingAndAnUnchangedScreenWritesNothing) {
  const ScreenImage screen = SampleScreen();
  Display display(ColourMode::kSixteen, {}, 25, 80);
  TerminalScreen terminal(25, 80);
  terminal.feed("left over from the shell\r\n$ ");
  terminal.feed(display.update(screen, {}));
  ExpectTerminalShows(terminal, screen);
  EXPECT_EQ(display.update(screen, {}), "");
  EXPECT_EQ(terminal.lines_scrolled_off(), 0);
}

TEST(Display, OneChangedCellWritesAShortSequence) {
  ScreenImage screen = SampleScreen();
  Display display(ColourMode::kSixteen, {}, 25, 80);
  TerminalScreen terminal(25, 80);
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
      TerminalScreen terminal(25, 80);
      terminal.feed(out);
      for (int byte = 0; byte < 256; ++byte) {
        EXPECT_EQ(terminal.raw_cell(1 + byte / 64, 1 + byte % 64).ch,
                  Cp437ToUnicode(static_cast<uint8_t>(byte)))
            << "byte " << byte;
      }
    }
  }
}

TEST(Display, SmallerTerminalShowsWhatFitsAndNeverScrolls) {
  const ScreenImage screen = SampleScreen();
  Display display(ColourMode::kSixteen, {}, 20, 60);
  TerminalScreen terminal(20, 60);
  terminal.feed(display.update(screen, {25, 80, true, CursorShape::kUnderline}));
  ExpectTerminalShows(terminal, screen, 20, 60);
  EXPECT_EQ(terminal.lines_scrolled_off(), 0);
  EXPECT_EQ(terminal.cursor().row, 20);  // the cursor as near its cell as the terminal allows
  EXPECT_EQ(terminal.cursor().column, 60);
}

TEST(Display, ResizedOrInvalidatedItRedrawsEverything) {
  ScreenImage screen = SampleScreen();
  Display display(ColourMode::kSixteen, {}, 25, 80);
  (void)display.update(screen, {});

  // Grown: the screen in the top-left corner, the rest in the terminal's own colours.
  display.resize(30, 100);
  TerminalScreen larger(30, 100);
  larger.feed(std::string(100 * 29, '#'));
  larger.feed(display.update(screen, {}));
  ExpectTerminalShows(larger, screen);
  for (int row = 1; row <= 30; ++row) {
    for (int column = row <= kScreenRows ? 81 : 1; column <= 100; ++column) {
      const RawCell cell = larger.raw_cell(row, column);
      ASSERT_EQ(cell.ch, U' ') << row << "," << column;
      ASSERT_EQ(cell.background, -1) << row << "," << column;
    }
  }
  EXPECT_EQ(larger.lines_scrolled_off(), 0);

  // After a suspension the terminal holds whatever the shell left there.
  display.invalidate();
  TerminalScreen terminal(30, 100);
  terminal.feed("$ fg\r\n");
  At(screen, 2, 2) = {'!', 0x0C};
  terminal.feed(display.update(screen, {}));
  ExpectTerminalShows(terminal, screen);
}

TEST(Display, CursorShownHiddenAndShaped) {
  const ScreenImage screen = SampleScreen();
  Display display(ColourMode::kSixteen, {"\x1b[3 q", "\x1b[1 q"}, 25, 80);
  TerminalScreen terminal(25, 80);
  terminal.feed(display.update(screen, {}));
  EXPECT_FALSE(terminal.cursor_visible());
  EXPECT_FALSE(display.shaped_cursor());

  terminal.feed(display.update(screen, {12, 30, true, CursorShape::kUnderline}));
  EXPECT_TRUE(terminal.cursor_visible());
  EXPECT_EQ(terminal.cursor_shape(), VTERM_PROP_CURSORSHAPE_UNDERLINE);
  EXPECT_EQ(terminal.cursor().row, 12);
  EXPECT_EQ(terminal.cursor().column, 30);
  EXPECT_TRUE(display.shaped_cursor());

  // Drawing elsewhere brings the cursor back to its cell.
  ScreenImage changed = screen;
  At(changed, 3, 70) = {'Z', 0x07};
  terminal.feed(display.update(changed, {12, 30, true, CursorShape::kBlock}));
  EXPECT_EQ(terminal.raw_cell(3, 70).ch, U'Z');
  EXPECT_EQ(terminal.cursor_shape(), VTERM_PROP_CURSORSHAPE_BLOCK);
  EXPECT_EQ(terminal.cursor().row, 12);
  EXPECT_EQ(terminal.cursor().column, 30);
  EXPECT_TRUE(terminal.cursor_visible());

  terminal.feed(display.update(changed, {12, 30, false, CursorShape::kBlock}));
  EXPECT_FALSE(terminal.cursor_visible());
}

struct BottomCase {
  const char* name;
  ColourMode mode;
  int rows;
  std::vector<std::pair<int, ScreenCell>> cells;  // by row, in column 40
  int bottom;
};

TEST(Display, BottomRowIsTheLastShownRowWithAGlyphOrABackground) {
  const BottomCase cases[] = {
      {"blanks in grey on black", ColourMode::kSixteen, 25, {}, 0},
      {"a glyph", ColourMode::kSixteen, 25, {{3, {'x', 0x07}}, {12, {'y', 0x07}}}, 12},
      {"a blank on blue", ColourMode::kSixteen, 25, {{3, {'x', 0x07}}, {14, {' ', 0x17}}}, 14},
      {"NUL and FFh show as blanks",
       ColourMode::kSixteen,
       25,
       {{6, {0x00, 0x0F}}, {7, {0xFF, 0x0F}}},
       0},
      {"a blinking blank on black", ColourMode::kSixteen, 25, {{9, {' ', 0x8F}}}, 0},
      {"an invisible glyph in monochrome", ColourMode::kMonochrome, 25, {{9, {'x', 0x00}}}, 0},
      {"an underlined blank in monochrome", ColourMode::kMonochrome, 25, {{9, {' ', 0x01}}}, 9},
      {"an inverse blank in monochrome", ColourMode::kMonochrome, 25, {{10, {' ', 0x70}}}, 10},
      {"row 25 on a terminal of 24 rows",
       ColourMode::kSixteen,
       24,
       {{4, {'x', 0x07}}, {25, {'z', 0x07}}},
       4},
      {"row 24, the last of 24", ColourMode::kSixteen, 24, {{24, {'x', 0x07}}}, 24},
  };
  for (const BottomCase& c : cases) {
    ScreenImage screen{};
    for (const auto& [row, cell] : c.cells) At(screen, row, 40) = cell;
    Display display(c.mode, {}, c.rows, 80);
    EXPECT_EQ(display.bottom_row(), 0) << c.name;
    (void)display.update(screen, {});
    EXPECT_EQ(display.bottom_row(), c.bottom) << c.name;
  }
}

TEST(Display, FinalUpdateErasesOnlyABlankScreenAndInTheTerminalsColours) {
  Display display(ColourMode::kSixteen, {}, 25, 80);
  TerminalScreen terminal(25, 80);
  terminal.feed(display.update(SampleScreen(), {}));

  // Something on the screen: drawn as ever.
  ScreenImage notice{};
  Put(notice, 10, 28, "No .QWK files were found.", 0x0F);
  terminal.feed(display.final_update(notice, {10, 53, true, CursorShape::kUnderline}));
  ExpectTerminalShows(terminal, notice);

  ScreenImage blank{};
  for (ScreenCell& cell : blank) cell = {' ', 0x0F};
  terminal.feed(display.final_update(blank, {}));
  EXPECT_EQ(display.bottom_row(), 0);
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      const RawCell cell = terminal.raw_cell(row, column);
      ASSERT_EQ(cell.ch, U' ') << row << "," << column;
      ASSERT_EQ(cell.background, -1) << row << "," << column;
      ASSERT_EQ(cell.foreground, -1) << row << "," << column;
    }
  }
  EXPECT_EQ(terminal.cursor().row, 1);
  EXPECT_EQ(terminal.cursor().column, 1);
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

// A framed list of ten packets on rows 9-18, the first one numbered `first`,
// with the marker and the bar on window row `bar`, and a status line below.
ScreenImage ListScreen(int first, int bar) {
  ScreenImage screen{};
  Put(screen, 1, 1, std::string(80, ' '), 0x1F);
  Put(screen, 1, 35, "MOPKIT", 0x1F);
  Put(screen, 8, 15, "\xC9" + std::string(50, '\xCD') + "\xBB", 0x07);
  Put(screen, 19, 15, "\xC8" + std::string(50, '\xCD') + "\xBC", 0x07);
  for (int window_row = 1; window_row <= 10; ++window_row) {
    const int row = 8 + window_row;
    const int item = first + window_row - 1;
    std::string number = std::to_string(item);
    number.insert(0, 3 - number.size(), '0');
    const std::string size = std::to_string(1000 + item * 7919 % 3'000'000);
    const std::string line = "PK" + number + ".QWK  " + std::string(8 - size.size(), ' ') + size +
                             "  0" + std::to_string(1 + item % 9) + "-1" +
                             std::to_string(item % 10) + "-2" + std::to_string(item % 5) + "  " +
                             std::to_string(10 + item % 14) + ":" + std::to_string(10 + item % 50);
    Put(screen, row, 15, "\xBA", 0x07);
    Put(screen, row, 65, "\xBA", 0x07);
    Put(screen, row, 17, std::string(47, ' '), window_row == bar ? 0x70 : 0x07);
    Put(screen, row, 18, line, window_row == bar ? 0x70 : 0x07);
    if (window_row == bar) Put(screen, row, 16, "\x10", 0x0F);
  }
  Put(screen, 21, 20, "Packet " + std::to_string(first + bar - 1) + " of 255", 0x0F);
  return screen;
}

// A row of the list drawn anew, glyphs and renditions, costs about this many
// bytes; rewriting the changed cells of all ten rows in place costs more than
// three of them.
constexpr size_t kRowRewrite = 100;

// Cells of a larger terminal beyond the screen keep the terminal's own colours.
::testing::AssertionResult OutsideIsBlank(const TerminalScreen& terminal, int rows, int columns) {
  for (int row = 1; row <= rows; ++row) {
    for (int column = row <= kScreenRows ? 81 : 1; column <= columns; ++column) {
      const RawCell cell = terminal.raw_cell(row, column);
      if (cell.ch != U' ' || cell.background != -1) {
        return ::testing::AssertionFailure() << "row " << row << " column " << column;
      }
    }
  }
  return ::testing::AssertionSuccess();
}

struct ListMove {
  const char* name;
  int rows;
  int columns;
  int first_before;
  int bar_before;
  int first_after;
  int bar_after;
  int cursor_row = 23;  // a shown cursor, as the line editor has it
  int cursor_column = 5;
};

TEST(DisplayScroll, ListMovedByOneRowIsShownExactlyForFewerBytesThanARewrite) {
  const ListMove moves[] = {
      {"down past the bottom", 25, 80, 1, 10, 2, 10},
      {"up past the top", 25, 80, 2, 1, 1, 1},
      {"down on a larger terminal", 30, 100, 5, 10, 6, 10},
      {"up on a larger terminal", 30, 100, 6, 1, 5, 1},
      {"down on a shorter, narrower terminal", 20, 70, 1, 10, 2, 10},
      {"up on a terminal that ends at the list's last row", 18, 80, 2, 1, 1, 1},
      // The cursor left where the freed row starts: the scroll has moved it.
      {"down with the cursor at the freed row", 25, 80, 1, 10, 2, 10, 18, 1},
      {"up with the cursor at the freed row", 25, 80, 2, 1, 1, 1, 9, 1},
  };
  for (const ListMove& move : moves) {
    SCOPED_TRACE(move.name);
    Display display(ColourMode::kSixteen, {}, move.rows, move.columns);
    TerminalScreen terminal(move.rows, move.columns);
    const CursorView cursor{move.cursor_row, move.cursor_column, true, CursorShape::kUnderline};
    terminal.feed(display.update(ListScreen(move.first_before, move.bar_before), cursor));
    // Something below the screen that a scroll of the list must not move,
    // written with the cursor and rendition saved and restored.
    const auto write_below = [&terminal](std::string_view text) {
      terminal.feed("\x1b\x37\x1b[0m\x1b[28;3H");
      terminal.feed(text);
      terminal.feed("\x1b\x38");
    };
    if (move.rows > kScreenRows) write_below("below");

    const ScreenImage after = ListScreen(move.first_after, move.bar_after);
    const std::string change = display.update(after, cursor);
    terminal.feed(change);
    const int rows = std::min(move.rows, kScreenRows);
    EXPECT_TRUE(TerminalShows(terminal, after, rows, std::min(move.columns, 80)));
    EXPECT_LT(change.size(), 3 * kRowRewrite);
    EXPECT_EQ(terminal.lines_scrolled_off(), 0);
    EXPECT_TRUE(terminal.cursor_visible());
    EXPECT_EQ(terminal.cursor().row, std::min(cursor.row, move.rows));
    EXPECT_EQ(terminal.cursor().column, cursor.column);
    if (move.rows > kScreenRows) {
      EXPECT_EQ(terminal.raw_cell(28, 3).ch, U'b');
      EXPECT_EQ(terminal.raw_cell(28, 7).ch, U'w');
      write_below("     ");
      EXPECT_TRUE(OutsideIsBlank(terminal, move.rows, move.columns));
    }
    EXPECT_EQ(display.update(after, cursor), "") << "a second update after the scroll";
  }
}

// Moves the rows top..bottom one row up (by > 0) or down, as the BIOS scroll
// does, filling the freed row with `fill`.
void ShiftRows(ScreenImage& screen, int top, int bottom, int by, ScreenCell fill) {
  const ScreenImage before = screen;
  for (int row = top; row <= bottom; ++row) {
    const int from = row + by;
    for (int column = 1; column <= 80; ++column) {
      At(screen, row, column) = from >= top && from <= bottom ? before[Index(from, column)] : fill;
    }
  }
}

struct Change {
  const char* name;
  int rows;
  std::function<void(ScreenImage&)> apply;
};

TEST(DisplayScroll, ChangesThatAreNoOneRowShiftRenderExactly) {
  const Change changes[] = {
      {"a page of new packets", 25, [](ScreenImage& s) { s = ListScreen(11, 1); }},
      {"the list moved by two rows", 25, [](ScreenImage& s) { s = ListScreen(3, 10); }},
      {"two rows moved", 25,
       [](ScreenImage& s) {
         ShiftRows(s, 9, 11, 1, {'x', 0x4E});
       }},
      {"the whole screen moved up", 25,
       [](ScreenImage& s) {
         ShiftRows(s, 1, kScreenRows, 1, {' ', 0x1F});
       }},
      {"the whole screen moved down", 25,
       [](ScreenImage& s) {
         ShiftRows(s, 1, kScreenRows, -1, {' ', 0x1F});
       }},
      {"rows moved below a short terminal's bottom", 12,
       [](ScreenImage& s) {
         ShiftRows(s, 9, 18, 1, {'?', 0x2F});
       }},
      {"the bar moved and the status changed", 25, [](ScreenImage& s) { s = ListScreen(1, 2); }},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.name);
    ScreenImage screen = ListScreen(1, 1);
    Display display(ColourMode::kSixteen, {}, change.rows, 80);
    TerminalScreen terminal(change.rows, 80);
    terminal.feed(display.update(screen, {}));
    change.apply(screen);
    terminal.feed(display.update(screen, {}));
    EXPECT_TRUE(TerminalShows(terminal, screen, std::min(change.rows, kScreenRows)));
    EXPECT_EQ(terminal.lines_scrolled_off(), 0);
  }
}

// Rows 2-5 show runs of `moved` letters; rows 2-4 then move up a line and
// row 5 gets a run of `freed` letters. A scroll of rows 2-5 saves drawing rows
// 2-4 in place (a run, a rendition and the letters: 16 + moved bytes each),
// but costs its own 24 bytes and row 5 drawn whole (96) instead of over what
// it showed (16 + the longer run): 3 * moved + max(moved, freed) - 56 saved.
TEST(DisplayScroll, OnlyAScrollThatSavesMoreThanItCostsIsUsed) {
  struct Case {
    const char* name;
    int moved;
    int freed;
    bool scrolled;
  };
  const Case cases[] = {
      {"a byte short of its cost", 13, 16, false},
      {"exactly its cost", 14, 14, false},
      {"a byte more than its cost", 14, 15, true},
  };
  const std::regex scroll_region("\x1b\\[[0-9]+;[0-9]+r");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScreenImage screen{};
    for (int row = 2; row <= 5; ++row) {
      Put(screen, row, 1, std::string(static_cast<size_t>(c.moved), static_cast<char>('a' + row)),
          0x07);
    }
    Display display(ColourMode::kSixteen, {}, 25, 80);
    TerminalScreen terminal(25, 80);
    terminal.feed(display.update(screen, {}));

    ShiftRows(screen, 2, 5, 1, {' ', 0x07});
    Put(screen, 5, 1, std::string(static_cast<size_t>(c.freed), 'z'), 0x07);
    const std::string change = display.update(screen, {});
    terminal.feed(change);
    EXPECT_EQ(std::regex_search(change, scroll_region), c.scrolled)
        << testing::PrintToString(change);
    EXPECT_TRUE(TerminalShows(terminal, screen));
  }
}

// Screens made of few glyphs and colours, so that rows often match in part,
// changed at random by moves of row runs, scattered cells and blocks.
TEST(DisplayScroll, RandomChangesAlwaysRenderExactly) {
  struct Size {
    int rows;
    int columns;
  };
  constexpr std::string_view kGlyphs = " a\xB3\xDB";
  constexpr uint8_t kAttributes[] = {0x07, 0x1F, 0x70, 0x4E};
  for (const Erasing erasing :
       {Erasing{}, Erasing{.current_background = true, .characters = true}}) {
    for (const Size size : {Size{25, 80}, Size{30, 100}, Size{20, 60}}) {
      for (const unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(::testing::Message()
                     << size.rows << "x" << size.columns << " seed " << seed
                     << (erasing.current_background ? ", erases in colour" : ""));
        std::mt19937 random(seed);
        const auto pick = [&random](int low, int high) {
          return std::uniform_int_distribution<int>(low, high)(random);
        };
        const auto any_cell = [&] {
          return ScreenCell{static_cast<uint8_t>(kGlyphs[static_cast<size_t>(pick(0, 3))]),
                            kAttributes[pick(0, 3)]};
        };
        ScreenImage screen{};
        for (ScreenCell& cell : screen) cell = any_cell();
        Display display(ColourMode::kSixteen, {}, size.rows, size.columns, erasing);
        TerminalScreen terminal(size.rows, size.columns);
        for (int step = 0; step < 150; ++step) {
          switch (pick(0, 4)) {
            case 0:
            case 1: {
              const int top = pick(1, kScreenRows);
              const int bottom = pick(top, kScreenRows);
              ShiftRows(screen, top, bottom, pick(0, 1) == 0 ? 1 : -1, any_cell());
              break;
            }
            case 2:
              for (int n = pick(1, 30); n > 0; --n)
                At(screen, pick(1, kScreenRows), pick(1, 80)) = any_cell();
              break;
            case 3: {
              const int top = pick(1, kScreenRows);
              const int left = pick(1, 80);
              const ScreenCell fill = any_cell();
              for (int row = top; row <= std::min(kScreenRows, top + pick(0, 8)); ++row) {
                for (int column = left; column <= std::min(80, left + pick(0, 30)); ++column) {
                  At(screen, row, column) = fill;
                }
              }
              break;
            }
            default:
              ShiftRows(screen, pick(1, 12), pick(13, kScreenRows), pick(0, 1) == 0 ? 2 : -2,
                        any_cell());
          }
          const CursorView cursor{pick(1, kScreenRows), pick(1, 80), pick(0, 1) == 1,
                                  CursorShape::kUnderline};
          terminal.feed(display.update(screen, cursor));
          ASSERT_TRUE(TerminalShows(terminal, screen, std::min(size.rows, kScreenRows),
                                    std::min(size.columns, 80)))
              << "after step " << step;
          ASSERT_TRUE(OutsideIsBlank(terminal, size.rows, size.columns)) << "after step " << step;
          ASSERT_EQ(terminal.lines_scrolled_off(), 0) << "after step " << step;
          if (cursor.visible) {
            ASSERT_EQ(terminal.cursor().row, std::min(cursor.row, size.rows)) << "step " << step;
            ASSERT_EQ(terminal.cursor().column, std::min(cursor.column, size.columns))
                << "step " << step;
          }
        }
      }
    }
  }
}

// Terminals by what their erases do.
struct TerminalKind {
  const char* name;
  Erasing erasing;
};
constexpr TerminalKind kTerminalKinds[] = {
    {"erases in the current background, by cell counts too (xterm, the Linux console)",
     {.current_background = true, .characters = true}},
    {"erases in the default background, by cell counts too", {.characters = true}},
    {"erases in the default background, to the line's end only (screen, VT100)", {}},
};

// Every cell as the terminal holds it, against the rendition that the mode
// gives its attribute: the glyph (a blank where hidden), both colours, bold,
// underline and inverse. The first difference named.
::testing::AssertionResult ShowsCells(const TerminalScreen& terminal, const ScreenImage& screen,
                                      ColourMode mode, int rows, int columns) {
  const auto palette = [](int sgr, int base) {
    if (sgr == 0) return -1;
    return sgr >= 90 ? sgr - 90 + 8 : sgr - base;
  };
  for (int row = 1; row <= rows; ++row) {
    for (int column = 1; column <= columns; ++column) {
      const ScreenCell& wanted = screen[Index(row, column)];
      const CellStyle style = StyleFor(wanted.attribute, mode);
      const RawCell cell = terminal.raw_cell(row, column);
      const char32_t glyph = style.hidden ? U' ' : Cp437ToUnicode(wanted.character);
      if (cell.ch != glyph || cell.foreground != palette(style.foreground, 30) ||
          cell.background != palette(style.background, 40) || cell.bold != style.bold ||
          cell.underline != style.underline || cell.reverse != style.reverse) {
        return ::testing::AssertionFailure()
               << "row " << row << " column " << column << ": U+" << std::hex
               << static_cast<int>(cell.ch) << std::dec << " " << cell.foreground << " on "
               << cell.background << (cell.bold ? " bold" : "")
               << (cell.underline ? " underline" : "") << (cell.reverse ? " inverse" : "")
               << ", attribute " << static_cast<int>(wanted.attribute) << "\n"
               << terminal.dump();
      }
    }
  }
  return ::testing::AssertionSuccess();
}

// Feeds the output, checking each erase against what terminals do that
// this emulator does not show: an erase of a count of cells only where the
// terminal has it, none in a colour where erases take the default
// background, and none with bold, underline or inverse on, which erased
// cells do not take on most terminals (this emulator keeps them). A line
// feed or a reverse index counts as an erase: at a margin it scrolls in a
// blank line.
::testing::AssertionResult FeedErasingOnlyAsTheTerminalCan(TerminalScreen& terminal,
                                                           std::string_view out,
                                                           const Erasing& erasing) {
  bool bold = false;
  bool underline = false;
  bool inverse = false;
  size_t fed = 0;
  for (size_t at = 0; at < out.size(); ++at) {
    bool erases = out[at] == '\n' || out.substr(at).starts_with("\x1bM");
    bool counted = false;
    if (out.substr(at).starts_with("\x1b[")) {
      size_t final_byte = at + 2;
      while (final_byte < out.size() && static_cast<unsigned char>(out[final_byte]) < 0x40) {
        ++final_byte;
      }
      if (final_byte >= out.size()) break;
      const char kind = out[final_byte];
      if (kind == 'm') {
        const std::string parameters(out.substr(at + 2, final_byte - at - 2));
        std::istringstream list(parameters.empty() ? "0" : parameters);
        for (std::string parameter; std::getline(list, parameter, ';');) {
          const int code = parameter.empty() ? 0 : std::stoi(parameter);
          if (code == 0) bold = underline = inverse = false;
          if (code == 1 || code == 22) bold = code == 1;
          if (code == 4 || code == 24) underline = code == 4;
          if (code == 7 || code == 27) inverse = code == 7;
        }
      }
      erases = kind == 'X' || kind == 'K' || kind == 'J';
      counted = kind == 'X';
      if (!erases) at = final_byte;
    }
    if (!erases) continue;
    terminal.feed(out.substr(fed, at - fed));
    fed = at;
    if (counted && !erasing.characters) {
      return ::testing::AssertionFailure() << "a count of cells erased at byte " << at;
    }
    if (!erasing.current_background && !terminal.pen_is_default()) {
      return ::testing::AssertionFailure() << "erased in a colour at byte " << at;
    }
    if (bold || underline || inverse) {
      return ::testing::AssertionFailure() << "erased in bold, underline or inverse at byte " << at;
    }
  }
  terminal.feed(out.substr(fed));
  return ::testing::AssertionSuccess();
}

// Rows of blanks on blue split by a glyph every `row` columns, so that the
// runs between them are 1 to 14 cells long, each row ending in a run.
ScreenImage BlankRunsOnBlue() {
  ScreenImage screen{};
  for (int row = 2; row <= 15; ++row) {
    Put(screen, row, 1, std::string(80, ' '), 0x17);
    for (int column = 1; column <= 70; column += row) At(screen, row, column) = {'x', 0x1F};
  }
  return screen;
}

// Blanks whose attributes differ but show alike, next to ones that do not.
ScreenImage BlanksInMixedAttributes() {
  ScreenImage screen{};
  for (int column = 1; column <= 80; ++column) {
    At(screen, 3, column) = {' ', static_cast<uint8_t>(column % 20 < 10 ? 0x1F : 0x9F)};
    At(screen, 4, column) = {' ', static_cast<uint8_t>(column % 30 < 15 ? 0x17 : 0x1F)};
    At(screen, 5, column) = {' ', static_cast<uint8_t>(column < 40 ? 0x70 : 0x07)};
  }
  Put(screen, 4, 50, "mid-row", 0x4E);
  return screen;
}

// Blanks that an erase cannot leave as they show: in bold (bright on eight
// colours, intense in monochrome), underlined, inverse; and glyphs that are
// no blanks or are blanks only in monochrome.
ScreenImage BlanksAnEraseCannotLeave() {
  ScreenImage screen{};
  Put(screen, 2, 1, std::string(80, ' '), 0x1F);
  Put(screen, 3, 1, std::string(80, ' '), 0x0F);
  Put(screen, 4, 1, std::string(80, ' '), 0x01);
  Put(screen, 5, 1, std::string(80, ' '), 0x70);
  Put(screen, 6, 1, std::string(80, '\xFF'), 0x17);
  Put(screen, 7, 1, std::string(80, '\0'), 0x17);
  Put(screen, 8, 1, std::string(80, 'x'), 0x00);
  Put(screen, 9, 20, std::string(30, 'y'), 0x08);
  return screen;
}

// Rows of one glyph on blue, for each stretch of 1 to 5 cells a row of
// one-byte, one of two-byte and one of three-byte glyphs; a last row on blue
// whose every fourth cell is red.
ScreenImage GlyphRows() {
  ScreenImage screen{};
  constexpr std::string_view kGlyphs = "a\x82\xCD";  // a, e acute, a double line
  for (int gap = 1; gap <= 5; ++gap) {
    for (size_t kind = 0; kind < kGlyphs.size(); ++kind) {
      const int row = 2 + 3 * (gap - 1) + static_cast<int>(kind);
      Put(screen, row, 1, std::string(80, kGlyphs[kind]), 0x1F);
    }
  }
  Put(screen, 17, 1, std::string(80, 'a'), 0x1F);
  for (int column = 2; column <= 80; column += 4) At(screen, 17, column) = {'a', 0x4E};
  return screen;
}

// Those rows with a cell changed after every stretch of 1 to 5 unchanged
// ones, and the last row after every three, one of them red.
ScreenImage GlyphRowsChanged() {
  ScreenImage screen = GlyphRows();
  for (int gap = 1; gap <= 5; ++gap) {
    for (int kind = 0; kind < 3; ++kind) {
      for (int column = 1; column <= 80; column += gap + 1) {
        At(screen, 2 + 3 * (gap - 1) + kind, column) = {'o', 0x1F};
      }
    }
  }
  for (int column = 4; column <= 80; column += 4) At(screen, 17, column) = {'o', 0x1F};
  return screen;
}

// Lines of text on a blue strip over rows 4-16, each unlike its neighbours,
// and a line in red below.
ScreenImage BlueStrip() {
  ScreenImage screen{};
  Put(screen, 1, 1, "Strip", 0x0F);
  for (int row = 4; row <= 16; ++row) {
    Put(screen, row, 1, std::string(80, ' '), 0x1F);
    Put(screen, row, 3, "Line " + std::to_string(row) + std::string(static_cast<size_t>(row), '='),
        0x1F);
    Put(screen, row, 40, std::string(static_cast<size_t>(30 - row), '#'), 0x1E);
  }
  Put(screen, 20, 1, "The end", 0x4E);
  return screen;
}

// The strip moved up a line, a new line at its foot.
ScreenImage BlueStripScrolled() {
  ScreenImage screen = BlueStrip();
  ShiftRows(screen, 4, 16, 1, {' ', 0x1F});
  Put(screen, 16, 3, "The new line", 0x1F);
  return screen;
}

// Blanks on blue everywhere, but for a line of text.
ScreenImage BlueAllOver() {
  ScreenImage screen{};
  for (ScreenCell& cell : screen) cell = {' ', 0x17};
  Put(screen, 12, 30, "Nothing to see", 0x1F);
  return screen;
}

TEST(DisplayErase, BlankRunsShowCellByCellAndColourByColourOnEveryKindOfTerminal) {
  struct Screen {
    const char* name;
    ScreenImage image;
  };
  const Screen screens[] = {
      {"text and a frame on grey on black", SampleScreen()},
      {"runs on blue around the break-even length", BlankRunsOnBlue()},
      {"attributes that show alike", BlanksInMixedAttributes()},
      {"blanks an erase cannot leave", BlanksAnEraseCannotLeave()},
      {"a list", ListScreen(1, 3)},
      {"rows of glyphs of one to three bytes", GlyphRows()},
      {"cells changed among them 1 to 5 cells apart", GlyphRowsChanged()},
      {"a blue strip", BlueStrip()},
      {"the blue strip scrolled a line", BlueStripScrolled()},
      {"blanks on blue all over", BlueAllOver()},
  };
  struct Size {
    int rows;
    int columns;
  };
  for (const TerminalKind& kind : kTerminalKinds) {
    for (const ColourMode mode :
         {ColourMode::kSixteen, ColourMode::kEight, ColourMode::kMonochrome}) {
      for (const Size size : {Size{25, 80}, Size{30, 100}, Size{20, 60}}) {
        for (size_t first = 0; first < std::size(screens); ++first) {
          // Each screen drawn first, then the next one over it.
          const Screen& next = screens[(first + 1) % std::size(screens)];
          SCOPED_TRACE(::testing::Message() << kind.name << ", mode " << static_cast<int>(mode)
                                            << ", " << size.rows << "x" << size.columns << ", "
                                            << screens[first].name << " then " << next.name);
          Display display(mode, {}, size.rows, size.columns, kind.erasing);
          TerminalScreen terminal(size.rows, size.columns);
          terminal.feed("left over from the shell\r\n$ ");
          const int rows = std::min(size.rows, kScreenRows);
          const int columns = std::min(size.columns, 80);
          // A status line below the screen, written with the cursor and
          // rendition saved and restored, as the terminal host does.
          const auto write_status = [&terminal](std::string_view text) {
            terminal.feed("\x1b\x37\x1b[0m\x1b[" + std::to_string(kStatusRow) + "H");
            terminal.feed(text);
            terminal.feed("\x1b\x38");
          };
          bool status_shown = false;
          for (const ScreenImage* image : {&screens[first].image, &next.image}) {
            const CursorView cursor{24, 3, true, CursorShape::kUnderline};
            ASSERT_TRUE(FeedErasingOnlyAsTheTerminalCan(terminal, display.update(*image, cursor),
                                                        kind.erasing));
            if (status_shown) {
              EXPECT_EQ(terminal.raw_cell(kStatusRow, 1).ch, U'S')
                  << "the status line was overwritten";
              EXPECT_EQ(terminal.raw_cell(kStatusRow, 6).ch, U's')
                  << "the status line was overwritten";
              write_status("      ");
              status_shown = false;
            }
            ASSERT_TRUE(ShowsCells(terminal, *image, mode, rows, columns));
            EXPECT_TRUE(OutsideIsBlank(terminal, size.rows, size.columns));
            EXPECT_EQ(terminal.cursor(),
                      (test_support::CursorPosition{std::min(24, size.rows), 3}));
            EXPECT_EQ(display.update(*image, cursor), "");
            if (image == &screens[first].image && size.rows > kScreenRows) {
              write_status("Status");
              status_shown = true;
            }
          }
          EXPECT_EQ(terminal.lines_scrolled_off(), 0);
        }
      }
    }
  }
}

TEST(DisplayErase, ErasingBlankRunsShortensTheFirstPaintWhereTheEraseKeepsTheColours) {
  struct Case {
    const char* name;
    ColourMode mode;
    Erasing erasing;
  };
  const Case cases[] = {
      {"16 colours, erases in the current background", ColourMode::kSixteen, {true, true}},
      {"8 colours, erases in the current background", ColourMode::kEight, {true, true}},
      {"monochrome, erases in the default background", ColourMode::kMonochrome, {}},
  };
  // Colours on a terminal whose erases take the default background: every
  // blank written as a space.
  const std::string spaces = Display(ColourMode::kSixteen, {}, 25, 80).update(SampleScreen(), {});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string erased = Display(c.mode, {}, 25, 80, c.erasing).update(SampleScreen(), {});
    EXPECT_LT(erased.size() * 3, spaces.size()) << erased.size() << " against " << spaces.size();
  }
}

// Two cells of a row changed with a stretch of unchanged ones between them:
// the stretch is written again where its glyphs, in the colours already
// set, take fewer bytes than the move over it (ESC [ C, ESC [ n C).
TEST(DisplaySkip, AStretchOfUnchangedCellsIsWrittenAgainWhereThatIsShorterThanTheMove) {
  struct Case {
    const char* name;
    int gap;
    char glyph;
    uint8_t attribute;
    bool written;
  };
  const Case cases[] = {
      {"1 cell of 1 byte", 1, 'a', 0x07, true},
      {"1 cell of 2 bytes", 1, '\x82', 0x07, true},
      {"1 cell of 3 bytes", 1, '\xCD', 0x07, false},
      {"2 cells of 1 byte", 2, 'a', 0x07, true},
      {"2 cells of 2 bytes", 2, '\x82', 0x07, false},
      {"3 cells of 1 byte", 3, 'a', 0x07, true},
      {"3 cells of 3 bytes", 3, '\xCD', 0x07, false},
      {"4 cells of 1 byte", 4, 'a', 0x07, false},
      {"5 cells of 1 byte", 5, 'a', 0x07, false},
      {"5 cells of 2 bytes", 5, '\x82', 0x07, false},
      {"1 cell of 1 byte in other colours", 1, 'a', 0x1F, false},
      {"1 cell of 1 byte in other colours that show alike", 1, 'a', 0x87, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScreenImage screen{};
    Put(screen, 5, 1, std::string(80, 'g'), 0x07);
    Put(screen, 5, 11, std::string(static_cast<size_t>(c.gap), c.glyph), c.attribute);
    Display display(ColourMode::kSixteen, {}, 25, 80);
    TerminalScreen terminal(25, 80);
    terminal.feed(display.update(screen, {}));

    At(screen, 5, 10) = {'o', 0x07};
    At(screen, 5, 11 + c.gap) = {'o', 0x07};
    const std::string change = display.update(screen, {});
    std::string stretch;
    for (int i = 0; i < c.gap; ++i) stretch += Cp437ToUtf8(static_cast<uint8_t>(c.glyph));
    EXPECT_EQ(change, "\x1b[5;10Ho" + (c.written ? stretch : CursorForward(c.gap)) + "o")
        << testing::PrintToString(change);
    terminal.feed(change);
    EXPECT_TRUE(TerminalShows(terminal, screen));
  }
}

// A blue strip scrolled a line: where erases take the current background
// and the scroll stays within the screen's width, it scrolls in blue and the
// new line's blanks are left as the scroll made them; elsewhere it scrolls in
// the terminal's default colours. What this shows is checked cell by cell
// with the other screens above.
TEST(DisplayScroll, AColouredStripScrollsInItsBlueWhereTheFreedLineTakesIt) {
  struct Case {
    const char* name;
    Erasing erasing;
    int rows;
    int columns;
    bool in_blue;
  };
  const Case cases[] = {
      {"erases take the background", {true, true}, 25, 80, true},
      {"erases take the background, a shorter, narrower terminal", {true, true}, 20, 60, true},
      {"erases take the background, a larger terminal", {true, true}, 30, 100, false},
      {"erases take the default", {.characters = true}, 25, 80, false},
  };
  size_t in_blue = 0;
  size_t in_default = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Display display(ColourMode::kSixteen, {}, c.rows, c.columns, c.erasing);
    (void)display.update(BlueStrip(), {});
    const std::string change = display.update(BlueStripScrolled(), {});
    const size_t region = change.find("\x1b[4;16r");
    ASSERT_NE(region, std::string::npos) << testing::PrintToString(change);
    const std::string before = change.substr(0, region);
    EXPECT_EQ(before.ends_with("44m"), c.in_blue) << testing::PrintToString(before);
    EXPECT_EQ(before.ends_with("\x1b[0m"), !c.in_blue) << testing::PrintToString(before);
    if (c.columns == 80) (c.in_blue ? in_blue : in_default) = change.size();
  }
  // The freed line's 68 blanks after its text are not drawn.
  EXPECT_LT(in_blue + 68, in_default) << in_blue << " against " << in_default;
}

TEST(DisplayErase, FirstPaintErasesOnceInTheColoursMostBlanksNeed) {
  struct Case {
    const char* name;
    ScreenImage screen;
    Erasing erasing;
    int rows;
    int columns;
    std::string_view start;
    bool one_erase;
    std::string_view first_change = {};  // the first rendition sent after the erase
  };
  const Case cases[] = {
      {"grey on black",
       SampleScreen(),
       {true, true},
       25,
       80,
       "\x1b[0;37;40m\x1b[H\x1b[2J",
       true,
       "\x1b[97;44m"},
      {"blue all over",
       BlueAllOver(),
       {true, true},
       25,
       80,
       "\x1b[0;37;44m\x1b[H\x1b[2J",
       true,
       "\x1b[97m"},
      {"blue on a shorter terminal",
       BlueAllOver(),
       {true, true},
       20,
       80,
       "\x1b[0;37;44m\x1b[H\x1b[2J",
       true,
       "\x1b[97m"},
      // The rest of a larger terminal keeps its own colours: below the
      // screen it is erased again in them.
      {"blue on a taller terminal",
       BlueAllOver(),
       {true, true},
       30,
       80,
       "\x1b[0;37;44m\x1b[H\x1b[2J\x1b[0m\x1b[26H\x1b[J",
       false},
      {"blue on a larger terminal",
       BlueAllOver(),
       {true, true},
       30,
       100,
       "\x1b[0m\x1b[H\x1b[2J",
       false},
      {"blue where erases take the default",
       BlueAllOver(),
       {},
       25,
       80,
       "\x1b[0m\x1b[H\x1b[2J",
       false},
  };
  const std::regex erase("\x1b\\[[0-9]*[JKX]");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Display display(ColourMode::kSixteen, {}, c.rows, c.columns, c.erasing);
    const std::string out = display.update(c.screen, {});
    EXPECT_TRUE(out.starts_with(c.start)) << testing::PrintToString(out.substr(0, 40));
    if (c.one_erase) {
      const auto erases = std::distance(std::sregex_iterator(out.begin(), out.end(), erase),
                                        std::sregex_iterator());
      EXPECT_EQ(erases, 1) << testing::PrintToString(out);
      EXPECT_EQ(out.find("\x1b[0", 1), std::string::npos) << testing::PrintToString(out);
      // The pen is in the erase's colours: the first change sends only what
      // differs from them.
      std::smatch change;
      const std::string after_start = out.substr(c.start.size());
      ASSERT_TRUE(std::regex_search(after_start, change, std::regex("\x1b\\[[0-9;]*m")));
      EXPECT_EQ(change.str(), c.first_change);
    }
  }
}

}  // namespace
}  // namespace mopkit
