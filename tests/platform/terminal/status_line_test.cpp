/*
 * Checks the status line's text at several widths, then its bytes as an emulator shows them. The
 * text is compared as a string; the bytes are played between a known cursor and pen and a probe
 * character, whose place and look show whether they were put back.
 */
#include "platform/terminal/status_line.h"

#include <gtest/gtest.h>
#include <vterm.h>

#include <string>

#include "tests/support/terminal_screen.h"

namespace mopkit {
namespace {

using test_support::CodePoints;

constexpr const char* kDeletes = "Enter deletes the tagged packets for good";
// 120 characters, with a name of several bytes near its end.
const std::string kDeep = "/home/al/" + std::string(96, 'd') + "/Fr\u00e9d\u00e9ric/mail";

TEST(StatusLine, TheModeWholeThenTheDirectoryShortenedInTheMiddleToFit) {
  struct Case {
    const char* name;
    StatusLine line;
    int columns;
    std::string text;
  };
  // The mode takes 41 columns and the separator 3. At 80 that leaves 36 for the directory: 17
  // characters from its front, the ellipsis and 18 from its end. At 45 a single column is left, so
  // the separator goes as well.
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
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string text = FitStatusLine(c.line, c.columns);
    EXPECT_EQ(text, c.text);
    // Counted in code points, as the dot, the ellipsis and é take more than one byte each but one
    // column.
    EXPECT_LE(CodePoints(text), c.columns);
  }
}

TEST(StatusLine, DrawnOnItsRowInTheDefaultColoursLeavingCursorAndPenAsTheyWere) {
  VTerm* vt = vterm_new(30, 80);
  vterm_set_utf8(vt, 1);
  VTermScreen* screen = vterm_obtain_screen(vt);
  vterm_screen_reset(screen, 1);
  // Row 5, column 7, in bold red on blue, which the status line must not pick up.
  const std::string before = "\x1b[5;7H\x1b[1;31;44m";
  const std::string bytes = before + StatusLineBytes("Dry run · /m") + "x";
  vterm_input_write(vt, bytes.data(), bytes.size());
  VTermScreenCell cell;
  // libvterm counts from 0, so this is the 26th row.
  vterm_screen_get_cell(screen, {.row = 25, .col = 0}, &cell);
  EXPECT_EQ(cell.chars[0], static_cast<uint32_t>('D'));
  EXPECT_EQ(cell.attrs.bold, 0u);
  EXPECT_TRUE(VTERM_COLOR_IS_DEFAULT_BG(&cell.bg));
  vterm_screen_get_cell(screen, {.row = 25, .col = 8}, &cell);
  EXPECT_EQ(cell.chars[0], 0xB7u);
  // The 'x' after it lands where the cursor was, in the pen set before.
  vterm_screen_get_cell(screen, {.row = 4, .col = 6}, &cell);
  EXPECT_EQ(cell.chars[0], static_cast<uint32_t>('x'));
  EXPECT_EQ(cell.attrs.bold, 1u);
  EXPECT_FALSE(VTERM_COLOR_IS_DEFAULT_BG(&cell.bg));
  // The screen belongs to vt and goes with it.
  vterm_free(vt);
}

}  // namespace
}  // namespace mopkit
