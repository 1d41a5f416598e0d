#include "screen/text_view.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "platform/core/machine.h"
#include "platform/core/pc_colours.h"
#include "platform/core/pc_keys.h"
#include "platform/core/pc_screen.h"
#include "platform/program/console.h"
#include "screen/frames.h"
#include "screen/list_window.h"
#include "screen/screen_writer.h"
#include "screen/scroll_region.h"

namespace mopkit {

namespace {

// The frame and its divider. A frame that the screen's edge cuts is closed
// at that edge, without its shadow, so that nothing lands off the screen.
void DrawFrame(int top, int left, int bottom, int right, int16_t box_style, int16_t colour,
               int16_t background, const std::string& title) {
  if (top > kScreenRows || left > kScreenColumns) return;
  const bool shadow = box_style > 4 && box_style <= 8;
  const int shadow_cells = shadow ? 1 : 0;
  // A shadow needs one more column on the left and one more row below. With bottom at 25 a
  // shadowed frame no longer fits, and style 6 is drawn as its plain counterpart, 2.
  const bool fits =
      bottom + shadow_cells <= kScreenRows && right <= kScreenColumns && left - shadow_cells >= 1;
  const auto style = static_cast<int16_t>(fits || !shadow ? box_style : box_style - 4);
  // The text is drawn after the frame and covers this closing line where it reaches it: top 5 with
  // 20 visible gives bottom 26, shown at 25, and text down to row 25.
  const auto shown_bottom = static_cast<int16_t>(std::min(bottom, kScreenRows));
  const auto shown_right = static_cast<int16_t>(std::min(right, kScreenColumns));
  // The title starts at left + 3: with left 60 it has columns 63 to 80, so 18 characters.
  const auto title_room = static_cast<size_t>(std::max(kScreenColumns - (left + 3) + 1, 0));
  DrawBox(static_cast<int16_t>(top), static_cast<int16_t>(left), shown_bottom, shown_right, style,
          colour, background, title.substr(0, title_room));
  const auto divider = static_cast<int16_t>(right - 2);
  if (divider <= kScreenColumns) {
    DrawDivider(static_cast<int16_t>(top), divider, shown_bottom, divider,
                MatchingDividerStyle(box_style), colour, background);
  }
}

// The window onto lines 1 to count: the first shown line and the marker.
class View {
 public:
  // Needs visible between 1 and count, which keeps last_first_ at 1 or more: 100 lines with 20
  // visible give 81. The text takes width columns from left + 1, the divider the next one and the
  // marker the one after.
  View(int top, int left, int16_t text_colour, int16_t background, int count, int visible,
       int width, const std::vector<std::string>& lines)
      : top_(top),
        left_(left),
        marker_column_(left + width + 2),
        text_colour_(text_colour),
        background_(background),
        count_(count),
        visible_(visible),
        width_(width),
        last_first_(count - visible + 1),
        strip_bottom_(std::min(top + visible, kScreenRows)),
        strip_right_(std::min(left + width, kScreenColumns)),
        lines_(lines) {}

  bool at_top() const { return first_ == 1; }
  bool at_end() const { return first_ == last_first_; }
  int last_first() const { return last_first_; }

  void redraw() {
    first_ = std::clamp(first_, 1, last_first_);
    for (int row = top_ + 1; row <= strip_bottom_; ++row) show_line(row, first_ + row - top_ - 1);
    update_marker();
  }

  void jump(int first) {
    first_ = first;
    redraw();
  }

  // Pages stop at either end with the alert, and redraw all the same.
  void page(int step) {
    const PageStop page = PageFirst(first_, step, last_first_);
    if (page.stopped) Alert();
    jump(page.first);
  }

  // One-line steps shift the text with one scroll and write the line that
  // comes into sight.
  void step_down() {
    ++first_;
    scroll_strip(1);
    show_line(strip_bottom_, first_ + strip_bottom_ - top_ - 1);
    update_marker();
  }

  void step_up() {
    --first_;
    scroll_strip(-1);
    show_line(top_ + 1, first_);
    update_marker();
  }

  // While the scrolling is paused the marker runs through the colours 1 to
  // 15 until a Space comes; other keys are dropped.
  void hold_until_space() {
    int16_t colour = 1;
    do {
      // Runs from 2 up to 15, then on to 1, so 0, black, does not come up.
      colour = static_cast<int16_t>(colour % 15 + 1);
      write_marker(marker_row_.value_or(1), colour, glyph_);
    } while (PollKey() != kKeySpace);
  }

 private:
  std::string shown_line(int entry) const {
    std::string line;
    if (const auto index = static_cast<size_t>(entry); index < lines_.size()) line = lines_[index];
    // Padding lets a short line wipe what stood on the row. A negative width counts as 0 instead
    // of turning into a huge size.
    line.resize(static_cast<size_t>(std::max(width_, 0)), ' ');
    return line;
  }

  void show_line(int row, int entry) {
    ShowTextOnScreen(static_cast<int16_t>(row), static_cast<int16_t>(left_ + 1), text_colour_,
                     background_, shown_line(entry));
  }

  void scroll_strip(int16_t direction) {
    // With no text row or column on the screen, the rectangle would end before it starts.
    if (strip_bottom_ <= top_ || strip_right_ <= left_) return;
    ScrollRegion(static_cast<int16_t>(top_ + 1), static_cast<int16_t>(left_ + 1),
                 static_cast<int16_t>(strip_bottom_), static_cast<int16_t>(strip_right_), 1,
                 direction, "");
  }

  void update_marker() {
    if (marker_row_) write_marker(*marker_row_, text_colour_, ' ');
    glyph_ = MarkerGlyph(count_, first_, last_first_);
    // When the whole text fits, first_ stays 1, so ProportionalRow is not called with a span of 0.
    marker_row_ =
        count_ == 1 || first_ == 1 ? 1 : ProportionalRow(first_, count_ - visible_, visible_);
    write_marker(*marker_row_, text_colour_, glyph_);
  }

  void write_marker(int row, int16_t colour, char glyph) {
    ShowTextOnScreen(static_cast<int16_t>(top_ + row), static_cast<int16_t>(marker_column_), colour,
                     background_, std::string_view(&glyph, 1));
  }

  const int top_;
  const int left_;
  const int marker_column_;
  const int16_t text_colour_;
  const int16_t background_;
  const int count_;
  const int visible_;
  const int width_;
  const int last_first_;
  const int strip_bottom_;  // the last row of the text on the screen
  const int strip_right_;   // and its last column
  const std::vector<std::string>& lines_;
  int first_ = 1;
  // Kept so that hold_until_space can recolour the marker as it stands.
  char glyph_ = ' ';
  // Counted from top_; empty until the first update_marker.
  std::optional<int> marker_row_;
};

void ScrollByHand(View& view, int visible) {
  for (;;) {
    const PcKey key = WaitKey();
    // Read by the last character, so an extended key whose scan code equals Esc's closes the view
    // too.
    if (key.last_code() == kCharEsc) return;
    if (!key.is_extended()) {
      Alert();
      continue;
    }
    switch (key.scan()) {
      case kScanDown:
        if (view.at_end()) {
          Alert();
        } else {
          view.step_down();
        }
        break;
      case kScanUp:
        if (view.at_top()) {
          Alert();
        } else {
          view.step_up();
        }
        break;
      case kScanHome:
        if (view.at_top()) {
          Alert();
        } else {
          view.jump(1);
        }
        break;
      case kScanEnd:
        if (view.at_end()) {
          Alert();
        } else {
          view.jump(view.last_first());
        }
        break;
      case kScanPgUp:
        view.page(-visible);
        break;
      case kScanPgDn:
        view.page(visible);
        break;
      default:
        Alert();
    }
  }
}

// Keys typed during the one-second waits are taken one a step; only a Space
// does anything.
void ScrollByItself(View& view, int16_t mode) {
  std::string key;
  for (;;) {
    Pause(1);
    if (view.at_end()) {
      Alert();
      if (mode == 2) {
        Pause(2);
      } else {
        WaitKey();
      }
      return;
    }
    // The key was polled after the previous step, so a Space typed during one wait takes effect
    // after the next wait; the step in between still happens.
    if (key == kKeySpace) view.hold_until_space();
    view.step_down();
    key = PollKey();
  }
}

}  // namespace

void TextView(int16_t top, int16_t left, int16_t text_colour, int16_t frame_colour,
              int16_t background, int16_t box_style, int16_t count, int16_t& visible, int16_t width,
              const std::vector<std::string>& lines, const std::string& title, int16_t mode) {
  if (count < 1 || visible < 1) return;
  visible = std::min(visible, count);

  const int right = left + width + 3;
  const int bottom = top + visible + 1;
  DrawFrame(top, left, bottom, right, box_style, frame_colour, background, title);

  View view(top, left, text_colour, background, count, visible, width, lines);
  view.redraw();
  if (mode == 1 || mode == 2) {
    ScrollByItself(view, mode);
  } else {
    ScrollByHand(view, visible);
  }
}

}  // namespace mopkit
