#include "screen/check_list.h"

#include <algorithm>
#include <cmath>

#include "platform/console.h"
#include "platform/core/machine.h"
#include "platform/core/pc_colours.h"
#include "platform/core/pc_keys.h"
#include "screen/frames.h"
#include "screen/key_wait.h"
#include "screen/screen_writer.h"

namespace mopkit {

namespace {

constexpr int16_t kBar = Attribute(kBlack, kGrey);
constexpr size_t kMostBarLines = 20;
constexpr uint8_t kFirstVisible = 33;
constexpr uint8_t kLastVisible = 126;
constexpr int kThinCursorLine = 7;

// Half of a length taken from a column, to the nearest whole column; the
// default rounding mode sends halves to the even neighbour.
int RoundedColumn(double value) { return static_cast<int>(std::nearbyint(value)); }

int Length(const std::string& text) { return static_cast<int>(text.size()); }

struct Frame {
  int16_t top, left, bottom, right;
  int16_t style;
};

// The rule always has a double line; its ends join the frame's sides, which
// are double for the odd box styles and single for the even ones. Style 0
// has no sides to join, so it gets no rule.
int16_t RuleStyleFor(int16_t box_style) {
  if (box_style < 1 || box_style > 8) return 0;
  return box_style % 2 == 1 ? int16_t{1} : int16_t{2};
}

void DrawRule(int16_t row, const Frame& frame, int16_t foreground, int16_t background) {
  const int16_t style = RuleStyleFor(frame.style);
  if (style == 0) return;
  DrawDividerOnScreen(row, frame.left, row, frame.right, style, foreground, background);
}

// The box at a column already worked out: writes it empty, waits for a
// visible character and shows that in the box.
char WaitInBox(int row, int column, int16_t foreground, int16_t background,
               const std::string& label) {
  SetColours(foreground, background);
  const std::string text = label + " [ ]";
  const int inside = column + Length(text) - 2;
  for (;;) {
    FastWriteOnScreen(text, static_cast<int16_t>(row), static_cast<int16_t>(column),
                      Attribute(foreground, background));
    PlaceCursor(row, inside, true, kThinCursorLine, kThinCursorLine);
    const std::string key = WaitForKey();
    const auto code = static_cast<uint8_t>(key.front());
    if (code < kFirstVisible || code > kLastVisible) {
      Alert();
      continue;
    }
    WriteText(key.substr(0, 1));
    PlaceCursor(row, inside + 1, false, kThinCursorLine, kThinCursorLine);
    return key.front();
  }
}

char UpperCase(char character) {
  return character >= 'a' && character <= 'z' ? static_cast<char>(character - 'a' + 'A')
                                              : character;
}

}  // namespace

void CheckBox(int16_t row, int16_t& column, int16_t foreground, int16_t background,
              const std::string& label, std::string& mark) {
  if (column == 0) {
    const int length = Length(label) + 4;
    column = static_cast<int16_t>(RoundedColumn(40.0 - length / 2.0));
  }
  mark = std::string(1, WaitInBox(row, column, foreground, background, label));
}

void CheckList(int16_t top, int16_t left, int16_t style, int16_t mode, int16_t item_colour,
               int16_t frame_colour, int16_t background, int16_t count,
               const std::vector<std::string>& lines, const std::string& valid_keys,
               int16_t& result) {
  const bool esc_allowed = result == -1;
  if (count < 1) {
    result = 0;
    return;
  }
  const bool letters = mode == 1;
  const size_t n =
      letters ? static_cast<size_t>(count) : std::min(static_cast<size_t>(count), kMostBarLines);
  // A missing line shows as an empty one.
  const auto line = [&lines](size_t index) {
    return index < lines.size() ? lines[index] : std::string();
  };
  const std::string title = line(0);
  const bool titled = !title.empty();

  int width = Length(title) + 3;
  for (size_t i = 1; i <= n; ++i) width = std::max(width, Length(line(i)) + 3);
  if (letters) width = std::max(width, Length(line(n)) + 7);

  const int16_t item_attribute = Attribute(item_colour, background);
  Frame frame{.top = top,
              .left = left,
              .bottom = static_cast<int16_t>(top + static_cast<int>(n) + (letters ? 2 : 1) +
                                             (titled ? 2 : 0)),
              .right = static_cast<int16_t>(left + width + 2),
              .style = style};
  const int centre = RoundedColumn((frame.left + frame.right) / 2.0);
  const int first_row = top + (titled ? 2 : 0) + 1;
  const auto row_of = [first_row](size_t i) {
    return static_cast<int16_t>(first_row + static_cast<int>(i) - 1);
  };

  DrawBoxOnScreen(frame.top, frame.left, frame.bottom, frame.right, frame.style, frame_colour,
                  background, "");
  if (titled) {
    DrawRule(static_cast<int16_t>(top + 2), frame, frame_colour, background);
    FastWriteOnScreen(title, static_cast<int16_t>(top + 1),
                      static_cast<int16_t>(RoundedColumn(centre - Length(title) / 2.0)),
                      item_attribute);
  }

  if (letters) {
    DrawRule(static_cast<int16_t>(frame.bottom - 2), frame, frame_colour, background);
    for (size_t i = 1; i < n; ++i) {
      FastWriteOnScreen(line(i), row_of(i), static_cast<int16_t>(left + 3), item_attribute);
    }
    const std::string& label = line(n);
    const int column = RoundedColumn(centre - (Length(label) + 4) / 2.0);
    for (;;) {
      const char mark =
          UpperCase(WaitInBox(frame.bottom - 1, column, item_colour, background, label));
      const size_t position = valid_keys.find(mark);
      if (position != std::string::npos) {
        result = static_cast<int16_t>(position + 1);
        return;
      }
      Alert();
    }
  }

  const int inner = frame.right - frame.left - 1;
  std::vector<std::string> bars(n + 1);
  for (size_t i = 1; i <= n; ++i) {
    bars[i] = "  " + line(i);
    bars[i].resize(static_cast<size_t>(inner), ' ');
  }
  const auto last = static_cast<int16_t>(n);
  result = 1;
  for (;;) {
    for (size_t i = 1; i <= n; ++i) {
      FastWriteOnScreen(bars[i], row_of(i), static_cast<int16_t>(left + 1),
                        static_cast<int16_t>(i) == result ? kBar : item_attribute);
    }
    bool moved = false;
    while (!moved) {
      const std::string key = WaitForKey();
      // Only the last character counts: a capital P moves down, H up.
      switch (static_cast<uint8_t>(key.back())) {
        case kCharEsc:
          if (esc_allowed) {
            result = 0;
            return;
          }
          Alert();
          break;
        case kCharEnter:
          return;
        case kScanDown:
          result = result == last ? int16_t{1} : static_cast<int16_t>(result + 1);
          moved = true;
          break;
        case kScanUp:
          result = result == 1 ? last : static_cast<int16_t>(result - 1);
          moved = true;
          break;
        default:
          Alert();
      }
    }
  }
}

}  // namespace mopkit
