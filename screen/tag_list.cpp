#include "screen/tag_list.h"

#include <algorithm>
#include <optional>

#include "platform/core/pc_colours.h"
#include "platform/core/pc_keys.h"
#include "platform/program/console.h"
#include "screen/frames.h"
#include "screen/list_window.h"
#include "screen/screen_writer.h"
#include "screen/scroll_region.h"

namespace mopkit {

namespace {

constexpr int16_t kCursorBar = Attribute(kBlack, kGrey);

// Draws the window onto the screen: the rows, the cursor bar and the marker.
class List {
 public:
  // Keeps references to items and tags, so both must outlive the list. With left 10 and width 12
  // the frame's right column is 27: the marks stand in columns 11 and 24, the item in 12 to 23,
  // the divider in 25 and the position marker in 26.
  List(int16_t top, int16_t left, int16_t item_colour, int16_t frame_colour, int16_t background,
       int count, int visible, int16_t width, const std::vector<std::string>& items,
       std::string& tags)
      : top_(top),
        left_(left),
        right_(static_cast<int16_t>(left + width + 5)),
        item_colour_(item_colour),
        frame_colour_(frame_colour),
        background_(background),
        width_(width),
        items_(items),
        tags_(tags),
        window_{.count = count, .visible = visible} {}

  int cursor_item() const { return window_.item; }

  // Tells the host what the list shows now.
  void report() const { ObserveListBar(window_.item, tags_); }

  void toggle_tag() {
    char& tag = tags_[static_cast<size_t>(window_.item - 1)];
    tag = tag == '1' ? '0' : '1';
    redraw();
  }

  void redraw() {
    for (int row = 1; row <= window_.visible; ++row) {
      // Set anew for every row, since ShowText writes the column it used back into the variable.
      int16_t column = static_cast<int16_t>(left_ + 1);
      ShowText(static_cast<int16_t>(top_ + row), column, item_colour_, background_,
               row_text(window_.first + row - 1));
    }
    draw_bar();
  }

  // A step rewrites the row the bar leaves and, at the window's edge, shifts
  // the strip by one line instead of rewriting every row.
  void move(ListKey key) {
    // The old window is kept because its item and row are needed to take the bar off after window_
    // has changed.
    const ListWindow before = window_;
    const ListMove move = Move(window_, key);
    window_ = move.window;
    if (move.alert) Alert();
    switch (move.repaint) {
      case Repaint::kNone:
        return;
      case Repaint::kAll:
        redraw();
        return;
      case Repaint::kBar:
        draw_plain_row(before);
        break;
      case Repaint::kScrollUp:
        // Comes before the shift, so that the row moves up in the plain colours and not as a
        // second bar.
        draw_plain_row(before);
        scroll_strip(1);
        break;
      case Repaint::kScrollDown:
        draw_plain_row(before);
        scroll_strip(-1);
        break;
    }
    draw_bar();
  }

 private:
  std::string row_text(int item) const {
    const bool tagged = tags_[static_cast<size_t>(item - 1)] == '1';
    std::string text = tagged ? ">" : " ";
    const size_t index = static_cast<size_t>(item);
    if (index < items_.size()) text += items_[index];
    // Opening mark and item are padded to width + 1 characters and the closing mark follows: 14 in
    // all for width 12. An item missing from the vector reads as blanks. Nothing is cut here, so
    // the layout relies on items of at most width characters.
    const auto wanted = static_cast<size_t>(width_) + 1;
    if (text.size() < wanted) text.resize(wanted, ' ');
    text += tagged ? '<' : ' ';
    return text;
  }

  int16_t plain_attribute() const { return Attribute(item_colour_, background_); }

  void draw_plain_row(const ListWindow& window) {
    FastWrite(row_text(window.item), static_cast<int16_t>(top_ + window.row),
              static_cast<int16_t>(left_ + 1), plain_attribute());
  }

  // Shifts the marks and item text one line; the new cursor item comes in
  // on the freed row, where the bar covers it at once.
  void scroll_strip(int16_t direction) {
    // The strip ends at the closing mark's column, right_ - 3, so the divider and the position
    // marker stay where they are.
    ScrollRegion(static_cast<int16_t>(top_ + 1), static_cast<int16_t>(left_ + 1),
                 static_cast<int16_t>(top_ + window_.visible), static_cast<int16_t>(right_ - 3), 1,
                 direction, row_text(window_.item));
  }

  void draw_bar() {
    FastWrite(row_text(window_.item), static_cast<int16_t>(top_ + window_.row),
              static_cast<int16_t>(left_ + 1), kCursorBar);
    update_marker();
  }

  void update_marker() {
    const auto marker_column = static_cast<int16_t>(right_ - 1);
    // Empty on the first call, when no earlier marker has to be wiped.
    if (marker_row_) write_marker(*marker_row_, marker_column, ' ');
    const int row = MarkerRow(window_);
    write_marker(row, marker_column, MarkerGlyph(window_.count, window_.item, window_.count));
    marker_row_ = row;
  }

  void write_marker(int row, int16_t column, char glyph) {
    ShowText(static_cast<int16_t>(top_ + row), column, frame_colour_, background_,
             std::string(1, glyph));
  }

  const int16_t top_;
  const int16_t left_;
  const int16_t right_;
  const int16_t item_colour_;
  const int16_t frame_colour_;
  const int16_t background_;
  const int16_t width_;
  const std::vector<std::string>& items_;
  std::string& tags_;
  ListWindow window_;
  std::optional<int> marker_row_;
};

bool TaggingAsked(const std::string& mode) { return mode == "Y" || mode == "y"; }

}  // namespace

void TagList(int16_t top, int16_t left, int16_t item_colour, int16_t frame_colour,
             int16_t background, int16_t box_style, int16_t count, int16_t& visible, int16_t width,
             const std::vector<std::string>& items, const std::string& title, int16_t& cursor,
             std::string& tags) {
  const bool tagging = TaggingAsked(tags);
  if (count < 1) {
    cursor = 0;
    tags.clear();
    return;
  }
  tags.assign(static_cast<size_t>(count), '0');
  visible = std::clamp(visible, int16_t{1}, count);

  const auto right = static_cast<int16_t>(left + width + 5);
  const auto bottom = static_cast<int16_t>(top + visible + 1);
  DrawBox(top, left, bottom, right, box_style, frame_colour, background, title);
  DrawDivider(top, static_cast<int16_t>(right - 2), bottom, static_cast<int16_t>(right - 2),
              MatchingDividerStyle(box_style), frame_colour, background);

  List list(top, left, item_colour, frame_colour, background, count, visible, width, items, tags);
  list.redraw();
  list.report();
  for (;;) {
    const PcKey key = WaitKey();
    // Space and Enter are read by their last character, so Alt+D (NUL and
    // 32) tags too.
    const uint8_t code = key.last_code();
    if (code == kCharSpace && tagging) {
      list.toggle_tag();
      list.report();
    } else if (code == kCharEnter) {
      cursor = static_cast<int16_t>(list.cursor_item());
      return;
    } else if (!key.is_extended()) {
      Alert();
    } else {
      switch (code) {
        case kScanDown:
          list.move(ListKey::kDown);
          break;
        case kScanUp:
          list.move(ListKey::kUp);
          break;
        case kScanHome:
          list.move(ListKey::kHome);
          break;
        case kScanEnd:
          list.move(ListKey::kEnd);
          break;
        case kScanPgUp:
          list.move(ListKey::kPageUp);
          break;
        case kScanPgDn:
          list.move(ListKey::kPageDown);
          break;
        default:
          Alert();
      }
      list.report();
    }
  }
}

}  // namespace mopkit
