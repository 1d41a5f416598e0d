#pragma once

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "platform/core/machine.h"
#include "platform/core/pc_screen.h"
#include "platform/terminal/terminal_colours.h"

namespace mopkit {

struct ScreenCell {
  uint8_t character = ' ';
  uint8_t attribute = 0x07;
  bool operator==(const ScreenCell&) const = default;
};

// The text screen as video memory holds it, row by row.
using ScreenImage = std::array<ScreenCell, kScreenColumns * kScreenRows>;

enum class CursorShape { kUnderline, kBlock };

// A cursor of half the cell or more is a block; lines 6-7 and 7-7 are underlines.
CursorShape ShapeFor(int start_line, int end_line);

struct CursorView {
  int row = 1;  // 1-based, on the emulated screen
  int column = 1;
  bool visible = false;
  CursorShape shape = CursorShape::kUnderline;
};

// The sequences that shape the terminal's cursor; empty where it cannot.
struct CursorShapes {
  std::string underline;
  std::string block;
};

// What the terminal's erases can do.
struct Erasing {
  // Erased cells take the current background (terminfo's bce), not the
  // terminal's default one.
  bool current_background = false;
  // It erases a count of cells from the cursor (ECH); erasing to the end of
  // the line (EL) every terminal can.
  bool characters = false;
};

// The terminal's screen kept as a copy of what it was last sent, so that
// bringing it up to date with video memory sends only the cells that
// differ, changes the rendition only where and as far as it changes, erases
// runs of blanks where the erase leaves them in their colours, and moves the
// cursor only where the next cell is not already under it, writing a few
// unchanged cells again where that is shorter than the move. Rows that moved
// up or down by one line are scrolled on the terminal rather than rewritten.
// The screen stands in the terminal's top-left corner; what does not fit is
// left out. It writes and erases only on the terminal rows that show the
// screen, but for the erase of the whole terminal when it draws everything.
class Display {
 public:
  Display(ColourMode mode, CursorShapes shapes, int rows, int columns, Erasing erasing = {});

  // The terminal's size changed: the next update draws everything again.
  void resize(int rows, int columns);
  // The terminal's contents and cursor are unknown (after a suspension, for one).
  void invalidate();

  // The bytes that make the terminal show this screen and cursor; empty
  // when it already does.
  std::string update(const ScreenImage& screen, const CursorView& cursor);
  // The update when the program ends: a screen with nothing on it is not
  // drawn but erased in the terminal's own colours, so a light terminal is
  // not left with a black block, and the cursor goes to the top-left corner.
  std::string final_update(const ScreenImage& screen, const CursorView& cursor);

  // The last terminal row that shows anything of the screen it was last
  // sent (a glyph, or a background other than black); 0 for none.
  int bottom_row() const {
    if (!bottom_) bottom_ = last_row_in_use(shown_);
    return *bottom_;
  }

  // A cursor shape has been sent at some time (it wants undoing at the end).
  bool shaped_cursor() const { return shaped_; }

 private:
  using RowSet = std::bitset<kScreenRows + 1>;  // by 1-based row

  // Rows none of whose cells is known to show what it did, but for those
  // that an erase or a scroll left blank in the rendition `fill`.
  struct Redraw {
    RowSet rows;
    std::optional<CellStyle> fill;
  };

  // Moves the cursor to the cell, over a short stretch of the row by
  // writing its cells again where that is shorter than the move.
  void move_to(std::string& out, const ScreenImage& screen, int row, int column);
  // The glyphs of the row's cells from..to-1 where all of them show in the
  // current rendition and take fewer than `limit` bytes.
  std::optional<std::string> rewritten(const ScreenImage& screen, int row, int from, int to,
                                       size_t limit) const;
  void hide_cursor(std::string& out);
  void set_pen(std::string& out, CellStyle style);
  // The terminal shows the cell as the screen has it.
  bool shows(const ScreenImage& screen, const Redraw& redraw, int row, int column) const;
  // Erases the blanks from `column` on that share its cell's colours, where
  // that is shorter than writing them; returns how many, 0 for none.
  int erase_run(std::string& out, const ScreenImage& screen, const Redraw& redraw, int row,
                int column);
  // Erases the whole terminal, in the colours of most of the screen's blanks
  // where that leaves them drawn.
  Redraw clear(std::string& out, const ScreenImage& screen);
  // Scrolls the terminal where that saves drawing; returns the row it left
  // blank.
  Redraw scroll_moved_rows(std::string& out, const ScreenImage& screen);
  std::pair<int, int> clipped(const CursorView& cursor) const;
  int last_row_in_use(const ScreenImage& screen) const;

  ColourMode mode_;
  CursorShapes shapes_;
  Erasing erasing_;
  int rows_;
  int columns_;
  ScreenImage shown_{};
  // bottom_row() of shown_, once asked.
  mutable std::optional<int> bottom_;
  bool valid_ = false;
  // What the terminal is known to have: the rendition for the next glyph,
  // the cursor's cell, its visibility and its shape.
  std::optional<CellStyle> pen_;
  std::optional<std::pair<int, int>> at_;
  std::optional<bool> cursor_visible_;
  std::optional<CursorShape> shape_;
  bool shaped_ = false;
};

}  // namespace mopkit
