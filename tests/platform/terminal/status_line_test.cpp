/*
 * Checks how a status row and a packet row are cut to a number of terminal cells, and what the
 * bytes that draw or update them do to a terminal. The tests of fitting and cell widths compare
 * strings alone, where width means cells and not bytes or characters. The drawing tests feed the
 * bytes to an emulated terminal and compare the cells, cursor and pen that result. One of them
 * also counts the bytes of an update, so it depends on the order of the escape sequences in it.
 */
#include "platform/terminal/status_line.h"

#include <gtest/gtest.h>
#include <vterm.h>

#include <string>

#include "platform/terminal/cell_width.h"
#include "tests/support/terminal_screen.h"

namespace mopkit {
namespace {

using test_support::CodePoints;
using test_support::TerminalScreen;

// 41 cells wide. With the 3 cells of the separator it takes 44, which leaves a directory 36 cells
// on an 80-column row and 56 on a 100-column one.
constexpr const char* kDeletes = "Enter deletes the tagged packets for good";
// 120 characters, with a name of several bytes near its end.
const std::string kDeep = "/home/al/" + std::string(96, 'd') + "/Fr\u00e9d\u00e9ric/mail";

// The mode has first claim on the row. The directory gets what is left after a separator, and when
// too little is left it goes together with its separator, so no dangling dot remains.
TEST(StatusLine, TheModeWholeThenTheDirectoryShortenedInTheMiddleToFit) {
  struct Case {
    const char* name;
    StatusLine line;
    int columns;
    std::string text;
  };
  // In the deep directory at 80 columns, 36 cells are left. One is the ellipsis, and the other 35
  // split into 17 in front ("/home/al/" and 8 d's) and 18 behind ("dddd/Frédéric/mail"), the odd
  // cell going to the end. At 45 columns a single cell is left, so the directory is dropped. In
  // the case of wide characters 14 cells are left: 6 in front, 1 for the ellipsis and 7 behind, of
  // which three characters of two cells fill only 6, so the row ends one cell short.
  const Case cases[] = {
      {"fits at 80", {kDeletes, "/home/al/mail"}, 80, std::string(kDeletes) + " · /home/al/mail"},
      {"the tour has no directory",
       {"Tour of the screen toolkit", ""},
       80,
       "Tour of the screen toolkit"},
      {"a deep directory at 80",
       {kDeletes, kDeep},
       80,
       std::string(kDeletes) + " · /home/al/" + std::string(8, 'd') + "…dddd/Frédéric/mail"},
      {"at 100",
       {kDeletes, kDeep},
       100,
       std::string(kDeletes) + " · /home/al/" + std::string(18, 'd') + "…" + std::string(14, 'd') +
           "/Frédéric/mail"},
      {"at 200 it fits whole", {kDeletes, kDeep}, 200, std::string(kDeletes) + " · " + kDeep},
      {"no room for a directory", {kDeletes, kDeep}, 45, kDeletes},
      {"a terminal narrower than the mode", {kDeletes, ""}, 10, "Enter dele"},
      {"a directory that exactly fills the row",
       {kDeletes, "/home/al/" + std::string(27, 'm')},
       80,
       std::string(kDeletes) + " · /home/al/" + std::string(27, 'm')},
      {"the note between the mode and the directory",
       {kDeletes, "/home/al/mail", "255 of 300 matching"},
       80,
       std::string(kDeletes) + " · 255 of 300 matching · /home/al/mail"},
      {"wide characters in the directory, cut between them",
       {"Dry run", "/home/\u90b5\u4ef6/\u65e5\u672c\u8a9e\u306e\u30e1\u30fc\u30eb"},
       24,
       "Dry run · /home/\u2026\u30e1\u30fc\u30eb"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string text = FitStatusLine(c.line, c.columns);
    EXPECT_EQ(text, c.text);
    // An upper bound and not an equality, because a wide character that would straddle the limit
    // is left out whole.
    EXPECT_LE(CellsOf(text), c.columns);
  }
}

// The limit of 3 is odd on purpose for the wide characters: one of them takes 2 cells, a second
// would need a fourth, so a single character comes back from either end. A combining mark adds no
// cell, which makes the four letters with one accent 4 cells wide and not 5.
TEST(CellWidth, CountsCellsAndCutsBetweenWholeCharacters) {
  struct Case {
    std::string text;
    int cells;
    std::string first3;  // FirstCells(text, 3)
    std::string last3;   // LastCells(text, 3)
  };
  const Case cases[] = {
      {"abcdef", 6, "abc", "def"},
      {"\u65e5\u672c\u8a9e", 6, "\u65e5", "\u8a9e"},  // wide: a half never shows
      {"ae\u0301io", 4, "ae\u0301i", "e\u0301io"},    // a mark stays with its letter
      {"\u263a\u2190\u03c0\u2302", 4, "\u263a\u2190\u03c0", "\u2190\u03c0\u2302"},
      {"a\xff\xfe"
       "b",
       4, "a\xff\xfe",
       "\xff\xfe"
       "b"},  // a stray byte takes a cell
      {"", 0, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(CellsOf(c.text), c.cells);
    EXPECT_EQ(FirstCells(c.text, 3), c.first3);
    EXPECT_EQ(LastCells(c.text, 3), c.last3);
  }
}

// Here the priority is the reverse of the reading order: the tagged part stands last but is kept
// longest, and it is cut itself only when the row is narrower than it.
TEST(PacketRow, TheDescriptionIsCutBeforeWhatIsTagged) {
  const std::string packet = "mybbs-2024-01-01.qwk · 28672 bytes · 2024-01-01 10:00 · MY BBS";
  const std::string tagged = "3 tagged, 1433600 bytes";
  struct Case {
    int columns;
    std::string row;
  };
  // The tagged text is 23 cells and the separator 3. At 60 columns the description therefore gets
  // 34, which is 33 cells of text and the ellipsis. At 27 it would get a single cell and is
  // dropped with its separator.
  const Case cases[] = {
      {120, packet + " · " + tagged},
      {60, "mybbs-2024-01-01.qwk · 28672 byte\u2026 · " + tagged},
      {27, "3 tagged, 1433600 bytes"},
      {10, "3 tagged, "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.columns);
    const std::string row = FitPacketRow(packet, tagged, c.columns);
    EXPECT_EQ(row, c.row);
    EXPECT_LE(CellsOf(row), c.columns);
  }
}

// However a row changes, writing only what changed leaves on the terminal
// what drawing the new row whole would, and touches nothing else.
TEST(PacketRow, AnUpdateWritesTheChangedCellsOnly) {
  struct Case {
    std::string before;
    std::string after;
    size_t at_most;  // bytes of text written, beyond the sequences
  };
  // The limits are bytes of UTF-8, not cells. The longer row adds " · MY BBS, 3 messages", 21
  // cells but 22 bytes since the dot takes two. A changed accent on "cafe" costs 3 bytes: the mark
  // cannot be replaced alone, so the letter is sent again with it. The row that gets shorter sends
  // "9 bytes", 7 bytes, and clears the rest with an erase that is not counted as text.
  const Case cases[] = {
      {"A.QWK · 100 bytes · 1 tagged", "B.QWK · 100 bytes · 1 tagged", 1},
      {"A.QWK · 100 bytes · 1 tagged", "A.QWK · 100 bytes · 2 tagged", 1},
      {"A.QWK · 100 bytes · nothing", "A.QWK · 9 bytes", 7},
      {"A.QWK · 9 bytes", "A.QWK · 9 bytes · MY BBS, 3 messages", 22},
      {"\u65e5\u672c.QWK · 1", "\u65e5\u8a9e.QWK · 1", 3},
      {"cafe\u0301 1", "cafe\u0300 1", 3},
      {"\u00e9t\u00e9", "\u00e8t\u00e9", 2},
      {"same", "same", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before + " -> " + c.after);
    TerminalScreen whole(kPacketRow, 80);
    // The x printed at row 3, column 4 leaves the cursor at column 5, a known place that the row's
    // bytes must restore.
    whole.feed("\x1b[3;4Hx" + RowBytes(kPacketRow, c.after, 80));
    TerminalScreen updated(kPacketRow, 80);
    updated.feed("\x1b[3;4Hx" + RowBytes(kPacketRow, c.before, 80));
    const std::string update = RowUpdateBytes(kPacketRow, c.before, c.after, 80);
    updated.feed(update);
    EXPECT_EQ(updated.row_text(kPacketRow), whole.row_text(kPacketRow));
    EXPECT_EQ(updated.cursor().row, 3);
    EXPECT_EQ(updated.cursor().column, 5);
    if (c.before == c.after) {
      EXPECT_EQ(update, "");
    } else {
      // ESC 7, the cursor's move, SGR 0, the text, EL perhaps, ESC 8.
      const size_t sequences = update.find("\x1b[0m") + 4 + 2 +
                               (update.ends_with("\x1b[K\x1b"
                                                 "8")
                                    ? 3
                                    : 0);
      EXPECT_LE(update.size() - sequences, c.at_most) << update;
    }
  }
}

// The cursor stays on the last cell of a full row: an erase there would
// take the row's last character.
TEST(PacketRow, ARowThatFillsTheTerminalKeepsItsLastCell) {
  const std::string full = std::string(78, '-') + "ab";
  TerminalScreen drawn(kPacketRow, 80);
  drawn.feed("\x1b[?7l" + RowBytes(kPacketRow, full, 80));  // autowrap off, as the host has it
  EXPECT_EQ(drawn.row_text(kPacketRow), full);
  // The rows go from 80 cells to 79, back to 80, and then down to 5. The first step must clear
  // column 80, the second must write it and not erase it again, and the last must clear 75 cells.
  drawn.feed(RowUpdateBytes(kPacketRow, full, std::string(78, '-') + "x", 80));
  drawn.feed(
      RowUpdateBytes(kPacketRow, std::string(78, '-') + "x", std::string(78, '-') + "xy", 80));
  EXPECT_EQ(drawn.row_text(kPacketRow), std::string(78, '-') + "xy");
  drawn.feed(RowUpdateBytes(kPacketRow, std::string(78, '-') + "xy", "short", 80));
  EXPECT_EQ(drawn.row_text(kPacketRow), "short" + std::string(75, ' '));
}

// Drawn whole, a row leaves nothing of a longer text it replaces.
TEST(StatusLine, ARowDrawnWholeErasesToItsEnd) {
  TerminalScreen drawn(kPacketRow, 80);
  drawn.feed(RowBytes(kStatusRow, "Enter deletes the tagged packets for good \u00b7 /home/al", 80));
  drawn.feed(RowBytes(kStatusRow, "Dry run", 80));
  EXPECT_EQ(drawn.row_text(kStatusRow), "Dry run" + std::string(73, ' '));
}

// Uses the emulator directly because the check needs the pen's attributes and colours as well as
// the characters. The cursor starts at row 5, column 7 with a bold pen on a blue background.
TEST(StatusLine, DrawnOnItsRowInTheDefaultColoursLeavingCursorAndPenAsTheyWere) {
  VTerm* vt = vterm_new(30, 80);
  vterm_set_utf8(vt, 1);
  VTermScreen* screen = vterm_obtain_screen(vt);
  // The screen layer has to be reset once before it is used, and UTF-8 has to be on for the two
  // bytes of the dot to arrive as one character.
  vterm_screen_reset(screen, 1);
  const std::string before = "\x1b[5;7H\x1b[1;31;44m";
  const std::string bytes = before + RowBytes(kStatusRow, "Dry run · /m", 80) + "x";
  vterm_input_write(vt, bytes.data(), bytes.size());
  VTermScreenCell cell;
  // The emulator counts rows and columns from 0, the escape sequences from 1. That is why
  // kStatusRow loses one here, and why row 5, column 7 is read back below as row 4, column 6.
  vterm_screen_get_cell(screen, {.row = kStatusRow - 1, .col = 0}, &cell);
  EXPECT_EQ(cell.chars[0], static_cast<uint32_t>('D'));
  EXPECT_EQ(cell.attrs.bold, 0u);
  EXPECT_TRUE(VTERM_COLOR_IS_DEFAULT_BG(&cell.bg));
  vterm_screen_get_cell(screen, {.row = kStatusRow - 1, .col = 8}, &cell);
  // "Dry run" fills columns 0 to 6 and a space column 7, so the separator's middle dot, U+00B7, is
  // in column 8.
  EXPECT_EQ(cell.chars[0], 0xB7u);
  // The 'x' after it lands where the cursor was, in the pen set before.
  vterm_screen_get_cell(screen, {.row = 4, .col = 6}, &cell);
  EXPECT_EQ(cell.chars[0], static_cast<uint32_t>('x'));
  EXPECT_EQ(cell.attrs.bold, 1u);
  EXPECT_FALSE(VTERM_COLOR_IS_DEFAULT_BG(&cell.bg));
  vterm_free(vt);
}

}  // namespace
}  // namespace mopkit
