#include "platform/terminal/cell_display.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <functional>
#include <span>
#include <vector>

#include "platform/core/cp437.h"
#include "platform/terminal/escape_sequences.h"

namespace mopkit {

namespace {

// The rendition `fill`, home, erase all.
std::string ClearTerminal(const CellStyle& fill = {}) {
  return SgrFor(fill) + CursorPosition(1, 1) + EraseDisplay();
}

// Rough costs in bytes sent: the cursor move to a row's first changed cell,
// a change of rendition, and the scroll sequences; a cell costs its glyph's
// bytes.
constexpr int kRunCost = 6;
constexpr int kRenditionCost = 10;
constexpr int kScrollCost = 24;
// Fewer moved rows than this are left to the plain diff.
constexpr int kShortestScroll = 3;

using RowCells = std::span<const ScreenCell, kScreenColumns>;

RowCells Row(const ScreenImage& screen, int row) {
  return RowCells(screen.data() + static_cast<size_t>(row - 1) * kScreenColumns, kScreenColumns);
}

// What a cell sends in its rendition: a hidden one is a blank.
std::string Glyph(const ScreenCell& cell, const CellStyle& style) {
  return style.hidden ? std::string(" ") : Cp437ToUtf8(cell.character);
}

// What the costing asks of every cell, worked out once for each character
// and each attribute in each colour mode.
struct CellFacts {
  std::array<uint8_t, 256> glyph_bytes{};
  std::array<bool, 256> space{};  // shows as U+0020
  std::array<bool, 256> blank{};  // shows as U+0020 or U+00A0
  // The attributes whose cells show as blanks whatever they hold, and the
  // rendition whose erase leaves a blank of each as it should show.
  std::array<std::array<bool, 256>, 3> hidden{};
  std::array<std::array<std::optional<CellStyle>, 256>, 3> erased{};
  // A blank in the attribute still shows: a background other than black, or
  // an underline.
  std::array<std::array<bool, 256>, 3> blank_shows{};
};

CellFacts WorkOutFacts() {
  CellFacts facts;
  for (int value = 0; value < 256; ++value) {
    const auto byte = static_cast<uint8_t>(value);
    const char32_t glyph = Cp437ToUnicode(byte);
    facts.glyph_bytes[byte] = static_cast<uint8_t>(Cp437ToUtf8(byte).size());
    facts.space[byte] = glyph == U' ';
    facts.blank[byte] = glyph == U' ' || glyph == U'\u00A0';
    for (const ColourMode mode :
         {ColourMode::kSixteen, ColourMode::kEight, ColourMode::kMonochrome}) {
      CellStyle style = StyleFor(byte, mode);
      const auto m = static_cast<size_t>(mode);
      facts.hidden[m][byte] = style.hidden;
      const bool on_black = !style.reverse && (style.background == 0 || style.background == 40);
      facts.blank_shows[m][byte] = !on_black || style.underline;
      style.hidden = false;
      if (!style.bold && !style.underline && !style.reverse) facts.erased[m][byte] = style;
    }
  }
  return facts;
}

// Set up once, as the program loads: the costing reads it cell by cell.
const CellFacts kFacts = WorkOutFacts();

int GlyphBytes(uint8_t character) { return kFacts.glyph_bytes[character]; }

// A cell holds something when it shows a glyph, an underline or a
// background other than black.
bool ShowsAnything(const ScreenCell& cell, ColourMode mode) {
  const auto m = static_cast<size_t>(mode);
  const bool blank = kFacts.hidden[m][cell.attribute] || kFacts.blank[cell.character];
  return !blank || kFacts.blank_shows[m][cell.attribute];
}

// The rendition whose erase leaves this cell as it should show: a blank
// without bold, underline or inverse, which erased cells do not take on
// most terminals.
std::optional<CellStyle> ErasedStyle(const ScreenCell& cell, ColourMode mode) {
  const auto m = static_cast<size_t>(mode);
  if (!kFacts.hidden[m][cell.attribute] && !kFacts.space[cell.character]) return std::nullopt;
  return kFacts.erased[m][cell.attribute];
}

// The rendition whose erase leaves the most cells of rows top..bottom, in
// their first `columns`, as they should show; none when no cell is such a
// blank.
std::optional<CellStyle> CommonestErasedStyle(const ScreenImage& screen, int top, int bottom,
                                              int columns, ColourMode mode) {
  std::vector<std::pair<CellStyle, int>> counts;
  for (int row = top; row <= bottom; ++row) {
    for (const ScreenCell& cell : Row(screen, row).first(static_cast<size_t>(columns))) {
      const std::optional<CellStyle> style = ErasedStyle(cell, mode);
      if (!style) continue;
      const auto found = std::find_if(counts.begin(), counts.end(), [&style](const auto& count) {
        return count.first == *style;
      });
      if (found == counts.end()) {
        counts.emplace_back(*style, 1);
      } else {
        ++found->second;
      }
    }
  }
  const auto commonest =
      std::max_element(counts.begin(), counts.end(),
                       [](const auto& a, const auto& b) { return a.second < b.second; });
  if (commonest == counts.end()) return std::nullopt;
  return commonest->first;
}

// What bringing a terminal row that shows `shown` up to `wanted` costs;
// without `shown`, drawing every cell but those that are blanks in `fill`.
// A short stretch of unchanged cells in the current colours is written
// again rather than skipped, as the drawing does.
int DrawCost(RowCells wanted, std::optional<RowCells> shown, int columns, ColourMode mode,
             std::optional<CellStyle> fill = std::nullopt) {
  int cost = 0;
  std::optional<uint8_t> pen;
  // The unchanged cells since the last changed one, what writing them again
  // costs and whether it can be done in the current colours.
  int skipped = 0;
  int rewrite = 0;
  bool rewritable = true;
  for (int column = 0; column < columns; ++column) {
    const ScreenCell& cell = wanted[column];
    const bool differs =
        shown ? cell != (*shown)[column] : !fill || ErasedStyle(cell, mode) != fill;
    if (!differs) {
      ++skipped;
      rewrite += GlyphBytes(cell.character);
      rewritable = rewritable && pen == cell.attribute;
      continue;
    }
    if (!pen) {
      cost += kRunCost;
    } else if (skipped > 0) {
      const int move = static_cast<int>(CursorForward(skipped).size());
      cost += rewritable ? std::min(rewrite, move) : move;
    }
    if (pen != cell.attribute) cost += kRenditionCost;
    pen = cell.attribute;
    cost += GlyphBytes(cell.character);
    skipped = 0;
    rewrite = 0;
    rewritable = true;
  }
  return cost;
}

enum class Direction { kUp, kDown };

// The terminal rows top..bottom move one line up (row r then shows what row
// r + 1 showed, the bottom row is left blank) or down (the top row blank).
struct Scroll {
  Direction direction;
  int top;
  int bottom;
  int gain;  // what the scroll saves, less its own cost
};

// The rendition that a scroll leaves a freed row blank in.
using FreedRowFill = std::function<CellStyle(int row)>;

// The most worthwhile scroll of one line over rows 1..rows, if any: the
// moved rows must each be cheaper to draw over what was shown one row below
// (up) or above (down) than over what was shown in their place, and together
// save more than the scroll and the freed row's drawing cost.
//
// Only changed rows can save anything, and a scroll moves at least
// kShortestScroll of them in a run: without such a run nothing is costed.
std::optional<Scroll> BestScroll(const ScreenImage& wanted, const ScreenImage& shown, int rows,
                                 int columns, ColourMode mode, const FreedRowFill& fill) {
  std::bitset<kScreenRows + 1> changed;
  int run = 0;
  int longest_run = 0;
  for (int row = 1; row <= rows; ++row) {
    const RowCells wanted_row = Row(wanted, row);
    changed[static_cast<size_t>(row)] =
        !std::equal(wanted_row.begin(), wanted_row.begin() + columns, Row(shown, row).begin());
    run = changed[static_cast<size_t>(row)] ? run + 1 : 0;
    longest_run = std::max(longest_run, run);
  }
  if (longest_run < kShortestScroll) return std::nullopt;
  std::array<int, kScreenRows + 1> in_place{};
  for (int row = 1; row <= rows; ++row) {
    if (changed[static_cast<size_t>(row)]) {
      in_place[row] = DrawCost(Row(wanted, row), Row(shown, row), columns, mode);
    }
  }
  // Drawing a freed row whole, worked out for the rows that may be freed.
  std::array<std::optional<int>, kScreenRows + 1> whole{};
  const auto whole_cost = [&](int row) {
    if (!whole[row])
      whole[row] = DrawCost(Row(wanted, row), std::nullopt, columns, mode, fill(row));
    return *whole[row];
  };
  std::optional<Scroll> best;
  for (const Direction direction : {Direction::kUp, Direction::kDown}) {
    const bool up = direction == Direction::kUp;
    // The saving of drawing each row over the one that would move into it.
    std::array<int, kScreenRows + 1> saving{};
    for (int row = 1; row <= rows; ++row) {
      const int source = up ? row + 1 : row - 1;
      if (source < 1 || source > rows || !changed[static_cast<size_t>(row)]) continue;
      saving[row] = in_place[row] - DrawCost(Row(wanted, row), Row(shown, source), columns, mode);
    }
    // Scrolling up, a region that starts at row 1 would push a line into the
    // terminal's scrollback.
    for (int top = up ? 2 : 1; top < rows; ++top) {
      int saved = 0;
      for (int bottom = top + 1; bottom <= rows; ++bottom) {
        const int joining = up ? bottom - 1 : bottom;
        if (saving[joining] <= 0) break;
        saved += saving[joining];
        if (bottom - top < kShortestScroll) continue;
        const int freed = up ? bottom : top;
        const int gain = saved - (whole_cost(freed) - in_place[freed]) - kScrollCost;
        if (gain > 0 && (!best || gain > best->gain)) best = Scroll{direction, top, bottom, gain};
      }
    }
  }
  return best;
}

}  // namespace

CursorShape ShapeFor(int start_line, int end_line) {
  return end_line - start_line >= 3 ? CursorShape::kBlock : CursorShape::kUnderline;
}

Display::Display(ColourMode mode, CursorShapes shapes, int rows, int columns, Erasing erasing)
    : mode_(mode), shapes_(std::move(shapes)), erasing_(erasing), rows_(rows), columns_(columns) {}

void Display::resize(int rows, int columns) {
  rows_ = rows;
  columns_ = columns;
  bottom_.reset();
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

void Display::move_to(std::string& out, const ScreenImage& screen, int row, int column) {
  if (at_ == std::pair{row, column}) return;
  if (at_ && at_->first == row && at_->second < column) {
    const std::string skip = CursorForward(column - at_->second);
    const std::optional<std::string> cells =
        rewritten(screen, row, at_->second, column, skip.size());
    out += cells.value_or(skip);
  } else {
    out += CursorPosition(row, column);
  }
  at_ = {row, column};
}

std::optional<std::string> Display::rewritten(const ScreenImage& screen, int row, int from, int to,
                                              size_t limit) const {
  if (!pen_) return std::nullopt;
  std::string glyphs;
  for (const ScreenCell& cell :
       Row(screen, row).subspan(static_cast<size_t>(from - 1), static_cast<size_t>(to - from))) {
    CellStyle style = StyleFor(cell.attribute, mode_);
    glyphs += Glyph(cell, style);
    style.hidden = false;
    if (style != *pen_ || glyphs.size() >= limit) return std::nullopt;
  }
  return glyphs;
}

void Display::hide_cursor(std::string& out) {
  if (cursor_visible_ == false) return;
  out += DecReset(kCursorVisibleMode);
  cursor_visible_ = false;
}

void Display::set_pen(std::string& out, CellStyle style) {
  style.hidden = false;
  out += SgrChange(pen_, style, mode_);
  pen_ = style;
}

bool Display::shows(const ScreenImage& screen, const Redraw& redraw, int row, int column) const {
  const auto index = static_cast<size_t>((row - 1) * kScreenColumns + (column - 1));
  if (redraw.rows.test(static_cast<size_t>(row))) {
    return redraw.fill && ErasedStyle(screen[index], mode_) == redraw.fill;
  }
  return shown_[index] == screen[index];
}

int Display::erase_run(std::string& out, const ScreenImage& screen, const Redraw& redraw, int row,
                       int column) {
  const RowCells cells = Row(screen, row);
  const std::optional<CellStyle> style = ErasedStyle(cells[column - 1], mode_);
  // Without bce, only an erase in the default rendition is known to agree.
  if (!style || (!erasing_.current_background && *style != CellStyle{})) return 0;
  const int last_column = std::min(kScreenColumns, columns_);
  int last = column;
  while (last < last_column && ErasedStyle(cells[last], mode_) == style) ++last;
  // The part of a wider terminal beyond the screen keeps its own colours.
  const bool to_line_end = last == last_column && last_column == columns_;
  if (!to_line_end) {
    while (last > column && shows(screen, redraw, row, last)) --last;
  }
  const int length = last - column + 1;
  if (!to_line_end && !erasing_.characters) return 0;
  const std::string erase = to_line_end ? EraseToLineEnd() : EraseCharacters(length);
  // The cursor stays at the run's start: what follows is reached by a move.
  const size_t cost = erase.size() + (to_line_end ? 0 : CursorForward(length).size());
  if (cost >= static_cast<size_t>(length)) return 0;
  move_to(out, screen, row, column);
  set_pen(out, *style);
  out += erase;
  return length;
}

Display::Redraw Display::clear(std::string& out, const ScreenImage& screen) {
  Redraw redraw;
  redraw.rows.set();
  // The part of a larger terminal beyond the screen keeps the terminal's own
  // colours: an erase in colour would colour what lies to the right of the
  // screen, and what lies below it is erased again in the default rendition.
  if (erasing_.current_background && columns_ <= kScreenColumns) {
    redraw.fill = CommonestErasedStyle(screen, 1, std::min(rows_, kScreenRows), columns_, mode_);
  }
  if (!redraw.fill) redraw.fill = CellStyle{};
  out += ClearTerminal(*redraw.fill);
  pen_ = redraw.fill;
  at_ = {1, 1};
  if (rows_ > kScreenRows && *redraw.fill != CellStyle{}) {
    out += SgrFor(CellStyle{}) + CursorPosition(kScreenRows + 1, 1) + EraseToDisplayEnd();
    pen_ = CellStyle{};
    at_ = {kScreenRows + 1, 1};
  }
  return redraw;
}

Display::Redraw Display::scroll_moved_rows(std::string& out, const ScreenImage& screen) {
  const int last_row = std::min(kScreenRows, rows_);
  const int last_column = std::min(kScreenColumns, columns_);
  // The freed row takes the current background where erases do, and there
  // the rendition its blanks need leaves them drawn; elsewhere it takes the
  // default, and only the default rendition agrees on every terminal. On a
  // larger terminal the freed row runs on beyond the screen, where the
  // terminal's own colours stay.
  const bool fill_in_colour = erasing_.current_background && columns_ <= kScreenColumns;
  const auto fill = [&](int row) {
    if (!fill_in_colour) return CellStyle{};
    return CommonestErasedStyle(screen, row, row, last_column, mode_).value_or(CellStyle{});
  };
  const auto scroll = BestScroll(screen, shown_, last_row, last_column, mode_, fill);
  if (!scroll) return {};

  const int freed = scroll->direction == Direction::kUp ? scroll->bottom : scroll->top;
  Redraw redraw{.fill = fill(freed)};
  redraw.rows.set(static_cast<size_t>(freed));
  hide_cursor(out);
  set_pen(out, *redraw.fill);
  out += ScrollRegion(scroll->top, scroll->bottom);
  const auto row_start = [this](int row) {
    return shown_.begin() + static_cast<std::ptrdiff_t>(row - 1) * kScreenColumns;
  };
  if (scroll->direction == Direction::kUp) {
    // At the bottom margin a line feed scrolls the region up.
    out += CursorToRow(scroll->bottom) + "\n";
    std::copy(row_start(scroll->top + 1), row_start(scroll->bottom + 1), row_start(scroll->top));
  } else {
    out += CursorToRow(scroll->top);
    out += ReverseIndex();
    std::copy_backward(row_start(scroll->top), row_start(scroll->bottom),
                       row_start(scroll->bottom + 1));
  }
  out += WholeScrollRegion();
  at_.reset();
  bottom_.reset();
  return redraw;
}

std::string Display::update(const ScreenImage& screen, const CursorView& cursor) {
  std::string out;
  const Redraw redraw = valid_ ? scroll_moved_rows(out, screen) : clear(out, screen);
  const int last_row = std::min(kScreenRows, rows_);
  const int last_column = std::min(kScreenColumns, columns_);
  for (int row = 1; row <= last_row; ++row) {
    if (!redraw.rows.test(static_cast<size_t>(row))) {
      const RowCells wanted = Row(screen, row);
      if (std::equal(wanted.begin(), wanted.begin() + last_column, Row(shown_, row).begin())) {
        continue;
      }
    }
    for (int column = 1; column <= last_column; ++column) {
      if (shows(screen, redraw, row, column)) continue;
      // A cursor that runs along with the drawing flickers.
      hide_cursor(out);
      if (const int erased = erase_run(out, screen, redraw, row, column); erased > 0) {
        column += erased - 1;
        continue;
      }
      move_to(out, screen, row, column);
      const ScreenCell& cell = Row(screen, row)[static_cast<size_t>(column - 1)];
      const CellStyle style = StyleFor(cell.attribute, mode_);
      set_pen(out, style);
      out += Glyph(cell, style);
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
  bottom_.reset();
  valid_ = true;

  if (cursor.visible) {
    const auto [row, column] = clipped(cursor);
    move_to(out, screen, row, column);
    const std::string& shape =
        cursor.shape == CursorShape::kBlock ? shapes_.block : shapes_.underline;
    if (shape_ != cursor.shape && !shape.empty()) {
      out += shape;
      shape_ = cursor.shape;
      shaped_ = true;
    }
    if (cursor_visible_ != true) {
      out += DecSet(kCursorVisibleMode);
      cursor_visible_ = true;
    }
  } else {
    hide_cursor(out);
  }
  return out;
}

std::string Display::final_update(const ScreenImage& screen, const CursorView& cursor) {
  if (last_row_in_use(screen) > 0) return update(screen, cursor);
  shown_ = screen;
  bottom_.reset();
  // The terminal's colours are not the screen's: nothing drawn is known.
  valid_ = false;
  pen_ = CellStyle{};
  at_ = {1, 1};
  return ClearTerminal();
}

int Display::last_row_in_use(const ScreenImage& screen) const {
  const int last_column = std::min(kScreenColumns, columns_);
  for (int row = std::min(kScreenRows, rows_); row >= 1; --row) {
    const RowCells cells = Row(screen, row);
    if (std::any_of(cells.begin(), cells.begin() + last_column,
                    [this](const ScreenCell& cell) { return ShowsAnything(cell, mode_); })) {
      return row;
    }
  }
  return 0;
}

}  // namespace mopkit
