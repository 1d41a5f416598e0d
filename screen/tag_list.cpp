#include "screen/tag_list.h"

#include <algorithm>
#include <optional>

#include "platform/console.h"
#include "screen/frames.h"
#include "screen/screen_writer.h"
#include "screen/scroll_region.h"

namespace mopkit {

namespace {

constexpr int16_t kCursorBar = 112;  // black on grey
constexpr unsigned char kSpace = 32;
constexpr unsigned char kEnter = 13;
constexpr unsigned char kHome = 71;
constexpr unsigned char kUp = 72;
constexpr unsigned char kPageUp = 73;
constexpr unsigned char kEnd = 79;
constexpr unsigned char kDown = 80;
constexpr unsigned char kPageDown = 81;

constexpr char kSingleItem = 8;  // inverse bullet
constexpr char kUpDown = 18;
constexpr char kUpArrow = 24;
constexpr char kDownArrow = 25;

// The divider whose lines and joints match the frame of each box style.
int16_t DividerStyleFor(int16_t box_style) {
  switch (box_style) {
    case 1:
    case 5:
      return 5;
    case 2:
    case 6:
      return 7;
    case 3:
    case 7:
      return 6;
    case 4:
    case 8:
      return 8;
    default:
      return 0;
  }
}

class List {
 public:
  List(int16_t top, int16_t left, int16_t item_colour, int16_t frame_colour, int16_t background,
       int count, int visible, int16_t width, const std::vector<std::string>& items,
       std::string& tags)
      : top_(top),
        left_(left),
        right_(static_cast<int16_t>(left + width + 5)),
        item_colour_(item_colour),
        frame_colour_(frame_colour),
        background_(background),
        count_(count),
        visible_(visible),
        width_(width),
        items_(items),
        tags_(tags) {}

  int cursor_item() const { return item_; }

  void toggle_tag() {
    char& tag = tags_[static_cast<size_t>(item_ - 1)];
    tag = tag == '1' ? '0' : '1';
    redraw();
  }

  void redraw() {
    for (int row = 1; row <= visible_; ++row) {
      int16_t column = static_cast<int16_t>(left_ + 1);
      ShowText(static_cast<int16_t>(top_ + row), column, item_colour_, background_,
               row_text(first_ + row - 1));
    }
    draw_bar();
  }

  void down() {
    if (item_ == count_) return Alert();
    draw_plain_row();
    ++item_;
    if (++row_ > visible_) {
      row_ = visible_;
      ++first_;
      ScrollRegion(static_cast<int16_t>(top_ + 1), static_cast<int16_t>(left_ + 1),
                   static_cast<int16_t>(top_ + visible_), static_cast<int16_t>(right_ - 3), 1, 1,
                   row_text(item_));
    }
    draw_bar();
  }

  void up() {
    if (item_ == 1) return Alert();
    draw_plain_row();
    --item_;
    if (--row_ < 1) {
      row_ = 1;
      --first_;
      ScrollRegion(static_cast<int16_t>(top_ + 1), static_cast<int16_t>(left_ + 1),
                   static_cast<int16_t>(top_ + visible_), static_cast<int16_t>(right_ - 3), 1, -1,
                   row_text(item_));
    }
    draw_bar();
  }

  void home() {
    if (item_ == 1) return Alert();
    item_ = row_ = first_ = 1;
    redraw();
  }

  void end() {
    if (item_ == count_) return Alert();
    item_ = count_;
    if (count_ > visible_) {
      row_ = visible_;
      first_ = count_ - visible_ + 1;
    } else {
      row_ = count_;
      first_ = 1;
    }
    redraw();
  }

  // The bar keeps its screen row; a page move that hits either end of the
  // list stops there with the alert, and redraws all the same.
  void page_up() {
    first_ -= visible_;
    if (first_ < 1) {
      first_ = 1;
      Alert();
    }
    item_ = first_ + row_ - 1;
    redraw();
  }

  void page_down() {
    first_ += visible_;
    if (first_ > last_first()) {
      first_ = last_first();
      Alert();
    }
    item_ = first_ + row_ - 1;
    redraw();
  }

 private:
  int last_first() const { return count_ - visible_ + 1; }

  std::string row_text(int item) const {
    const bool tagged = tags_[static_cast<size_t>(item - 1)] == '1';
    std::string text = tagged ? ">" : " ";
    const size_t index = static_cast<size_t>(item);
    if (index < items_.size()) text += items_[index];
    const auto wanted = static_cast<size_t>(width_) + 1;
    if (text.size() < wanted) text.resize(wanted, ' ');
    text += tagged ? '<' : ' ';
    return text;
  }

  int16_t plain_attribute() const {
    return static_cast<int16_t>((background_ & 7) * 16 + item_colour_);
  }

  void draw_plain_row() {
    FastWrite(row_text(item_), static_cast<int16_t>(top_ + row_), static_cast<int16_t>(left_ + 1),
              plain_attribute());
  }

  void draw_bar() {
    FastWrite(row_text(item_), static_cast<int16_t>(top_ + row_), static_cast<int16_t>(left_ + 1),
              kCursorBar);
    update_marker();
  }

  // The marker's glyph tells first, last or between; its row stands roughly
  // where the cursor item lies in the whole list.
  void update_marker() {
    const auto marker_column = static_cast<int16_t>(right_ - 1);
    if (marker_row_) write_marker(*marker_row_, marker_column, ' ');

    char glyph = kUpDown;
    if (count_ == 1) {
      glyph = kSingleItem;
    } else if (item_ == 1) {
      glyph = kDownArrow;
    } else if (item_ == count_) {
      glyph = kUpArrow;
    }
    int row = 1;
    if (count_ > 1 && item_ > 1) {
      const float items_per_row = static_cast<float>(count_) / static_cast<float>(visible_);
      row = std::max(static_cast<int>(static_cast<float>(item_) / items_per_row + 0.5F), 1);
    }
    write_marker(row, marker_column, glyph);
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
  const int count_;
  const int visible_;
  const int16_t width_;
  const std::vector<std::string>& items_;
  std::string& tags_;
  // The cursor item, its row in the window and the first item shown:
  // item_ == first_ + row_ - 1 at all times.
  int item_ = 1;
  int row_ = 1;
  int first_ = 1;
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
              DividerStyleFor(box_style), frame_colour, background);

  List list(top, left, item_colour, frame_colour, background, count, visible, width, items, tags);
  list.redraw();
  for (;;) {
    const std::string key = PollKey();
    if (key.empty()) continue;
    const auto code = static_cast<unsigned char>(key.back());
    if (code == kSpace && tagging) {
      list.toggle_tag();
    } else if (code == kEnter) {
      cursor = static_cast<int16_t>(list.cursor_item());
      return;
    } else if (key.size() != 2) {
      Alert();
    } else {
      switch (code) {
        case kDown:
          list.down();
          break;
        case kUp:
          list.up();
          break;
        case kHome:
          list.home();
          break;
        case kEnd:
          list.end();
          break;
        case kPageUp:
          list.page_up();
          break;
        case kPageDown:
          list.page_down();
          break;
        default:
          Alert();
      }
    }
  }
}

}  // namespace mopkit
