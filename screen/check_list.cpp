#include "screen/check_list.h"

#include <algorithm>
#include <array>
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

constexpr int kScreenColumns = 80;
constexpr int16_t kBar = Attribute(kBlack, kGrey);
constexpr size_t kMostBarLines = 20;
constexpr uint8_t kFirstVisible = 33;
constexpr uint8_t kLastVisible = 126;
constexpr int kThinCursorLine = 7;

// Half of a length taken from a column, to the nearest whole column; the
// default rounding mode sends halves to the even neighbour.
int RoundedColumn(double value) { return static_cast<int>(std::nearbyint(value)); }

int Length(const std::string& text) { return static_cast<int>(text.size()); }

// FastWrite with whatever lies off the 80x25 screen dropped, so that nothing
// wraps onto the next row or lands past the shown page.
void WriteOnScreen(const std::string& text, int row, int column, int16_t attribute) {
  if (row < 1 || row > kScreenRows) return;
  const int start = std::max(column, 1);
  const int dropped = std::min(start - column, Length(text));
  const int kept = std::min(Length(text) - dropped, kScreenColumns + 1 - start);
  if (kept <= 0) return;
  FastWrite(text.substr(static_cast<size_t>(dropped), static_cast<size_t>(kept)),
            static_cast<int16_t>(row), static_cast<int16_t>(start), attribute);
}

std::string Repeat(char character, int count) {
  return count > 0 ? std::string(static_cast<size_t>(count), character) : std::string();
}

// DrawBox's characters, for the frames it cannot draw because part of them
// lies off the screen.
struct BoxCharacters {
  char top_left, top_right, bottom_left, bottom_right, side, top_bottom;
};
constexpr std::array<BoxCharacters, 4> kBoxes = {{
    {'\xC9', '\xBB', '\xC8', '\xBC', '\xBA', '\xCD'},
    {'\xD5', '\xB8', '\xD4', '\xBE', '\xB3', '\xCD'},
    {'\xD6', '\xB7', '\xD3', '\xBD', '\xBA', '\xC4'},
    {'\xDA', '\xBF', '\xC0', '\xD9', '\xB3', '\xC4'},
}};

// The two horizontal rules the list uses, as DrawDivider draws them: double,
// with ends for double or for single sides.
struct RuleCharacters {
  char first_end, line, last_end;
};
constexpr std::array<RuleCharacters, 2> kRules = {{
    {'\xCC', '\xCD', '\xB9'},
    {'\xC6', '\xCD', '\xB5'},
}};

struct Frame {
  int top, left, bottom, right;
  int16_t style;
  int16_t attribute;
};

// DrawBox where the frame and its shadow fit on the screen; otherwise the
// same picture with what lies off the screen dropped.
void DrawFrame(const Frame& frame, int16_t foreground, int16_t background) {
  if (frame.style < 0 || frame.style > 8) return;
  const int shadow = frame.style > 4 ? 1 : 0;
  if (frame.top >= 1 && frame.bottom + shadow <= kScreenRows && frame.left - shadow >= 1 &&
      frame.right <= kScreenColumns) {
    DrawBox(static_cast<int16_t>(frame.top), static_cast<int16_t>(frame.left),
            static_cast<int16_t>(frame.bottom), static_cast<int16_t>(frame.right), frame.style,
            foreground, background, "");
    return;
  }
  const int width = frame.right - frame.left + 1;
  if (frame.style == 0) {
    for (int row = frame.top; row <= frame.bottom; ++row) {
      WriteOnScreen(Repeat(' ', width), row, frame.left, frame.attribute);
    }
    return;
  }
  const BoxCharacters& box = kBoxes[static_cast<size_t>((frame.style - 1) % 4)];
  const int inner = width - 2;
  if (shadow != 0) {
    constexpr int16_t kShadow = Attribute(kBlack, kBlack);
    for (int row = frame.top + 1; row <= frame.bottom; ++row) {
      WriteOnScreen(" ", row, frame.left - 1, kShadow);
    }
    WriteOnScreen(Repeat(' ', width - 1), frame.bottom + 1, frame.left - 1, kShadow);
  }
  WriteOnScreen(box.top_left + Repeat(box.top_bottom, inner) + box.top_right, frame.top, frame.left,
                frame.attribute);
  for (int row = frame.top + 1; row < frame.bottom; ++row) {
    WriteOnScreen(box.side + Repeat(' ', inner) + box.side, row, frame.left, frame.attribute);
  }
  WriteOnScreen(box.bottom_left + Repeat(box.top_bottom, inner) + box.bottom_right, frame.bottom,
                frame.left, frame.attribute);
}

// The rule always has a double line; its ends join the frame's sides, which
// are double for the odd box styles and single for the even ones. Style 0
// has no sides to join, so it gets no rule.
int16_t RuleStyleFor(int16_t box_style) {
  if (box_style < 1 || box_style > 8) return 0;
  return box_style % 2 == 1 ? int16_t{1} : int16_t{2};
}

void DrawRule(int row, const Frame& frame, int16_t foreground, int16_t background) {
  const int16_t style = RuleStyleFor(frame.style);
  if (style == 0) return;
  if (row >= 1 && row <= kScreenRows && frame.left >= 1 && frame.right <= kScreenColumns) {
    DrawDivider(static_cast<int16_t>(row), static_cast<int16_t>(frame.left),
                static_cast<int16_t>(row), static_cast<int16_t>(frame.right), style, foreground,
                background);
    return;
  }
  const RuleCharacters& rule = kRules[static_cast<size_t>(style - 1)];
  WriteOnScreen(rule.first_end + Repeat(rule.line, frame.right - frame.left - 1) + rule.last_end,
                row, frame.left, frame.attribute);
}

// The box at a column already worked out: writes it empty, waits for a
// visible character and shows that in the box.
char WaitInBox(int row, int column, int16_t foreground, int16_t background,
               const std::string& label) {
  SetColours(foreground, background);
  const std::string text = label + " [ ]";
  const int inside = column + Length(text) - 2;
  for (;;) {
    WriteOnScreen(text, row, column, Attribute(foreground, background));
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
              .bottom = top + static_cast<int>(n) + (letters ? 2 : 1) + (titled ? 2 : 0),
              .right = left + width + 2,
              .style = style,
              .attribute = Attribute(frame_colour, background)};
  const int centre = RoundedColumn((frame.left + frame.right) / 2.0);
  const int first_row = top + (titled ? 2 : 0) + 1;
  const auto row_of = [first_row](size_t i) { return first_row + static_cast<int>(i) - 1; };

  DrawFrame(frame, frame_colour, background);
  if (titled) {
    DrawRule(top + 2, frame, frame_colour, background);
    WriteOnScreen(title, top + 1, RoundedColumn(centre - Length(title) / 2.0), item_attribute);
  }

  if (letters) {
    DrawRule(frame.bottom - 2, frame, frame_colour, background);
    for (size_t i = 1; i < n; ++i) WriteOnScreen(line(i), row_of(i), left + 3, item_attribute);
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
      WriteOnScreen(bars[i], row_of(i), left + 1,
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
