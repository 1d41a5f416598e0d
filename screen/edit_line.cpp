#include "screen/edit_line.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "platform/core/pc_colours.h"
#include "platform/core/pc_keys.h"
#include "platform/core/pc_screen.h"
#include "platform/program/console.h"
#include "screen/screen_writer.h"

namespace mopkit {

namespace {

constexpr char kLeftMarker = 16;
constexpr char kRightMarker = 17;
constexpr int kInsertStartLine = 6;
constexpr int kOverwriteStartLine = 1;
constexpr int kEndLine = 7;

// The field on one row, from column first to column last. The text is what
// the field holds from its first column on; blank is the state before the
// first key typed (and after Esc), in which Home, End and the word keys have
// nothing to work on, unlike a text emptied by deleting.
class Field {
 public:
  Field(int row, int first, int width, int foreground, int background)
      : row_(row),
        first_(first),
        last_(first + width - 1),
        width_(width),
        foreground_(static_cast<int16_t>(foreground)),
        background_(static_cast<int16_t>(background)),
        cursor_(first) {}

  void draw_frame() {
    put(first_ - 1,
        std::string(1, kLeftMarker) + std::string(static_cast<size_t>(width_), ' ') + kRightMarker);
  }

  void fill(std::string_view text) {
    text_ = text.substr(0, static_cast<size_t>(width_));
    blank_ = false;
    put(first_, text_);
    cursor_ = first_ + static_cast<int>(text_.size());
  }

  std::string result() const { return blank_ ? std::string() : text_; }

  void show_cursor() const {
    PlaceCursor(row_, cursor_, true, insert_ ? kInsertStartLine : kOverwriteStartLine, kEndLine);
  }
  void hide_cursor() const { PlaceCursor(row_, cursor_, false, kInsertStartLine, kEndLine); }

  // Applies a key other than Enter; false when it is refused.
  bool apply(PcKey key) {
    if (key.is_extended()) return apply_extended(key.scan());
    const char character = key.character();
    if (static_cast<uint8_t>(character) > 31) return type(character);
    switch (character) {
      case kCharBackspace:
        if (cursor_ <= first_) return false;
        erase(cursor_ - 1, 1);
        --cursor_;
        redraw();
        return true;
      case kCharCtrlD:
        cut_at_cursor();
        return true;
      case kCharCtrlT:
        return delete_word();
      case kCharEsc:
        clear();
        return true;
      default:
        return false;
    }
  }

  // Writes at the cursor, on the field's row, what of the text falls on the
  // screen. The console scrolls the screen after writing the bottom row's
  // last cell, so that one cell goes straight into video memory.
  void put(int column, std::string_view text) const {
    ShowTextOnScreen(static_cast<int16_t>(row_), static_cast<int16_t>(column), foreground_,
                     background_, text);
  }

 private:
  // The end position: the column just after the text (the field's first
  // column while it is blank).
  int end_position() const { return first_ + static_cast<int>(text_.size()); }
  // True when the cursor has no character under it.
  bool at_end() const { return blank_ || cursor_ >= end_position(); }
  char at(int column) const { return text_[static_cast<size_t>(column - first_)]; }

  bool apply_extended(uint8_t scan_code) {
    switch (scan_code) {
      case kScanLeft:
        if (cursor_ <= first_) return false;
        --cursor_;
        return true;
      case kScanRight:
        if (at_end()) return false;
        ++cursor_;
        return true;
      case kScanHome:
        if (blank_) return false;
        cursor_ = first_;
        return true;
      case kScanEnd:
        if (blank_) return false;
        cursor_ = end_position();
        return true;
      case kScanCtrlLeft:
        return word_left();
      case kScanCtrlRight:
        return word_right();
      case kScanIns:
        insert_ = !insert_;
        return true;
      case kScanDel:
        if (at_end()) return false;
        erase(cursor_, 1);
        redraw();
        return true;
      default:
        return false;
    }
  }

  bool type(char key) {
    if (cursor_ < first_ || cursor_ > last_) return false;
    if (at_end()) {
      blank_ = false;
      text_ += key;
      put(cursor_, std::string_view(&key, 1));
    } else if (!insert_) {
      text_[static_cast<size_t>(cursor_ - first_)] = key;
      put(cursor_, std::string_view(&key, 1));
    } else {
      if (end_position() - 1 >= last_) return false;
      text_.insert(static_cast<size_t>(cursor_ - first_), 1, key);
      redraw();
    }
    // The cursor would leave the screen past its last column.
    if (cursor_ < kScreenColumns) ++cursor_;
    return true;
  }

  // From the first letter of a word this reaches the first letter of the
  // word before, because the character just left of the cursor is skipped.
  bool word_left() {
    if (blank_ || cursor_ - first_ < 2) return false;
    int column = cursor_ - 2;
    while (column >= first_ && at(column) != ' ') --column;
    cursor_ = column >= first_ ? column + 1 : first_;
    redraw();
    return true;
  }

  bool word_right() {
    if (at_end()) return false;
    const int space = next_space();
    cursor_ = space != 0 ? space + 1 : end_position();
    redraw();
    return true;
  }

  // The word at the cursor and the blank after it, or the blank alone when
  // the cursor is on one; with no blank ahead, the rest of the text.
  bool delete_word() {
    if (at_end()) return false;
    const int space = next_space();
    if (space == 0) {
      cut_at_cursor();
    } else {
      erase(cursor_, space - cursor_ + 1);
      redraw();
    }
    return true;
  }

  // The column of the first blank from the cursor on, the last character
  // excluded; 0 when there is none.
  int next_space() const {
    for (int column = cursor_; column < end_position() - 1; ++column) {
      if (at(column) == ' ') return column;
    }
    return 0;
  }

  void cut_at_cursor() {
    if (!blank_) text_.resize(static_cast<size_t>(cursor_ - first_));
    redraw();
  }

  void erase(int column, int count) {
    text_.erase(static_cast<size_t>(column - first_), static_cast<size_t>(count));
  }

  void clear() {
    blank_ = true;
    text_.clear();
    cursor_ = first_;
    put(first_, std::string(static_cast<size_t>(width_), ' '));
  }

  void redraw() {
    if (blank_) {
      clear();
      return;
    }
    const int rest = std::max(last_ - (end_position() - 1), 0);
    put(first_, text_ + std::string(static_cast<size_t>(rest), ' '));
  }

  const int row_;
  const int first_;
  const int last_;
  const int width_;
  const int16_t foreground_;
  const int16_t background_;
  std::string text_;
  bool blank_ = true;
  int cursor_;
  bool insert_ = true;
};

}  // namespace

void EditLine(int16_t row, int16_t& column, int16_t& width, int16_t foreground, int16_t background,
              const std::string& prompt, std::string& text) {
  SetColours(foreground, background);
  const bool prefilled = width < 0;
  const int field_width = std::abs(static_cast<int>(width));
  width = static_cast<int16_t>(field_width);
  const int allowance = prompt.empty() ? 0 : static_cast<int>(prompt.size()) + 2;
  if (column == 0) column = static_cast<int16_t>(kCentreColumn - (field_width + allowance) / 2);

  Field field(row, column + allowance, field_width, foreground, background);
  if (!prompt.empty()) field.put(column, prompt);
  field.draw_frame();
  if (prefilled) field.fill(text);

  for (;;) {
    field.show_cursor();
    const PcKey key = WaitKey();
    field.hide_cursor();
    if (key == kKeyEnter) break;
    if (!field.apply(key)) Alert();
  }
  text = field.result();
}

}  // namespace mopkit
