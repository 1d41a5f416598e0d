#include "platform/terminal/cell_display.h"

#include <algorithm>

#include "platform/cp437.h"

namespace mopkit {

namespace {

constexpr std::string_view kHideCursor = "\x1b[?25l";
constexpr std::string_view kShowCursor = "\x1b[?25h";
// Default rendition, home, erase all: the part of a larger terminal outside
// the screen is left in the terminal's own colours.
constexpr std::string_view kClearTerminal = "\x1b[0m\x1b[H\x1b[2J";

}  // namespace

CursorShape ShapeFor(int start_line, int end_line) {
  return end_line - start_line >= 3 ? CursorShape::kBlock : CursorShape::kUnderline;
}

Display::Display(ColourMode mode, CursorShapes shapes, int rows, int columns)
    : mode_(mode), shapes_(std::move(shapes)), rows_(rows), columns_(columns) {}

void Display::resize(int rows, int columns) {
  rows_ = rows;
  columns_ = columns;
  invalidate();
}

void Display::invalidate() {
  valid_ = false;
  cursor_visible_.reset();
  shape_.reset();
}

std::pair<int, int> Display::clipped(const CursorView& cursor) const {
  return {std::clamp(cursor.row, 1, std::max(1, std::min(kScreenRows, rows_))),
          std::clamp(cursor.column, 1, std::max(1, std::min(kScreenColumns, columns_)))};
}

void Display::move_to(std::string& out, int row, int column) {
  if (at_ == std::pair{row, column}) return;
  if (at_ && at_->first == row && at_->second < column) {
    const int distance = column - at_->second;
    out += distance == 1 ? "\x1b[C" : "\x1b[" + std::to_string(distance) + "C";
  } else if (column == 1) {
    out += row == 1 ? "\x1b[H" : "\x1b[" + std::to_string(row) + "H";
  } else {
    out += "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H";
  }
  at_ = {row, column};
}

std::string Display::update(const ScreenImage& screen, const CursorView& cursor) {
  std::string out;
  const bool full = !valid_;
  if (full) {
    out += kClearTerminal;
    pen_ = CellStyle{};
    at_ = {1, 1};
  }
  const int last_row = std::min(kScreenRows, rows_);
  const int last_column = std::min(kScreenColumns, columns_);
  for (int row = 1; row <= last_row; ++row) {
    for (int column = 1; column <= last_column; ++column) {
      const auto index = static_cast<size_t>((row - 1) * kScreenColumns + (column - 1));
      const ScreenCell& cell = screen[index];
      if (!full && shown_[index] == cell) continue;
      if (cursor_visible_ != false) {
        // A cursor that runs along with the drawing flickers.
        out += kHideCursor;
        cursor_visible_ = false;
      }
      move_to(out, row, column);
      const CellStyle style = StyleFor(cell.attribute, mode_);
      if (pen_ != style) {
        out += SgrFor(style);
        pen_ = style;
      }
      out += style.hidden ? std::string(" ") : Cp437ToUtf8(cell.character);
      // At the terminal's last column the cursor stays put or wraps,
      // depending on the terminal: its place is not known any more.
      if (column < columns_) {
        at_ = {row, column + 1};
      } else {
        at_.reset();
      }
    }
  }
  shown_ = screen;
  valid_ = true;

  if (cursor.visible) {
    const auto [row, column] = clipped(cursor);
    move_to(out, row, column);
    const std::string& shape =
        cursor.shape == CursorShape::kBlock ? shapes_.block : shapes_.underline;
    if (shape_ != cursor.shape && !shape.empty()) {
      out += shape;
      shape_ = cursor.shape;
      shaped_ = true;
    }
    if (cursor_visible_ != true) {
      out += kShowCursor;
      cursor_visible_ = true;
    }
  } else if (cursor_visible_ != false) {
    out += kHideCursor;
    cursor_visible_ = false;
  }
  return out;
}

std::string Display::park_cursor(const CursorView& cursor) {
  std::string out;
  const auto [row, column] = clipped(cursor);
  move_to(out, row, column);
  return out;
}

}  // namespace mopkit
