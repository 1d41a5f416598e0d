/*
 * Draws check lists in a frame, and single check boxes, and waits at the keyboard until the user
 * has chosen. The check list model supplies the layout and decides what a key means; the code here
 * paints and beeps. CheckList draws the frame and title, then hands over to letter mode, which
 * shares WaitInBox with CheckBox, or to bar mode. In bar mode `result` is read for the starting
 * line as well as written.
 */
#include "screen/check_list.h"

#include <algorithm>
#include <string_view>

#include "platform/core/pc_colours.h"
#include "platform/core/pc_keys.h"
#include "platform/core/pc_screen.h"
#include "platform/program/console.h"
#include "screen/check_list_model.h"
#include "screen/frames.h"
#include "screen/screen_writer.h"

namespace mopkit {

namespace {

constexpr int16_t kBar = Attribute(kBlack, kGrey);
// Printable ASCII without the space, which is 32 and would leave the box looking empty.
constexpr uint8_t kFirstVisible = 33;
constexpr uint8_t kLastVisible = 126;
constexpr int kThinCursorLine = 7;

int Length(const std::string& text) { return static_cast<int>(text.size()); }

void DrawRule(int16_t row, const CheckListLayout& layout, int16_t style, int16_t foreground,
              int16_t background) {
  if (style == 0) return;
  DrawDividerOnScreen(row, layout.left, row, layout.right, style, foreground, background);
}

// The box at a column already worked out: writes it empty, waits for a
// visible character and shows that in the box.
char WaitInBox(int row, int column, int16_t foreground, int16_t background,
               const std::string& label) {
  // For the WriteText below, which is given no colours; FastWriteOnScreen gets its own attribute.
  SetColours(foreground, background);
  const std::string text = label + " [ ]";
  // The blank between the brackets, second from the end: "Go [ ]" at column 10 is 6 long, so the
  // cursor goes to column 14.
  const int inside = column + Length(text) - 2;
  for (;;) {
    FastWriteOnScreen(text, static_cast<int16_t>(row), static_cast<int16_t>(column),
                      Attribute(foreground, background));
    PlaceCursor(row, inside, true, kThinCursorLine, kThinCursorLine);
    const char character = WaitKey().character();
    const auto code = static_cast<uint8_t>(character);
    if (code < kFirstVisible || code > kLastVisible) {
      Alert();
      continue;
    }
    WriteText(std::string_view(&character, 1));
    PlaceCursor(row, inside + 1, false, kThinCursorLine, kThinCursorLine);
    return character;
  }
}

// Letter mode: the lines above the box, then the box until a valid key.
int16_t ChooseByLetter(const CheckListLayout& layout, const std::vector<std::string>& lines,
                       int16_t item_colour, int16_t background, int16_t item_attribute,
                       const std::string& valid_keys) {
  // Stops short of the last line, which serves as the label of the box.
  for (int i = 1; i < layout.lines; ++i) {
    FastWriteOnScreen(lines[static_cast<size_t>(i)], layout.row_of(i),
                      static_cast<int16_t>(layout.left + 3), item_attribute);
  }
  const std::string& label = lines[static_cast<size_t>(layout.lines)];
  for (;;) {
    const char mark =
        WaitInBox(layout.bottom - 1, *layout.box_column, item_colour, background, label);
    // A visible character that is not a valid key gives no result: it beeps, and WaitInBox writes
    // the box empty again.
    if (const auto result = LetterResult(mark, valid_keys)) return *result;
    Alert();
  }
}

// Bar mode: result follows the bar until Enter, or Esc where allowed.
void ChooseByBar(const CheckListLayout& layout, const std::vector<std::string>& lines,
                 int16_t item_attribute, CheckBar bar, int16_t& result) {
  // Entry 0 stays unused, so that indexes match the bar's lines, which count from 1.
  std::vector<std::string> bars(static_cast<size_t>(layout.lines) + 1);
  for (size_t i = 1; i < bars.size(); ++i) {
    bars[i] = "  " + lines[i];
    // Padded or cut to the inner width, so the bar spans the frame without overwriting it: at
    // width 10, "  Yes" gains five spaces.
    bars[i].resize(static_cast<size_t>(layout.inner()), ' ');
  }
  result = static_cast<int16_t>(bar.line);
  for (;;) {
    for (int i = 1; i <= layout.lines; ++i) {
      FastWriteOnScreen(bars[static_cast<size_t>(i)], layout.row_of(i),
                        static_cast<int16_t>(layout.left + 1),
                        i == bar.line ? kBar : item_attribute);
    }
    BarStep step = Press(bar, WaitKey());
    // A refused key leaves the bar where it was, so the lines need no repainting.
    while (step.outcome == BarOutcome::kRefused) {
      Alert();
      step = Press(bar, WaitKey());
    }
    // `result` already holds this line, set before the loop or after the last move.
    if (step.outcome == BarOutcome::kChosen) return;
    if (step.outcome == BarOutcome::kLeft) {
      result = 0;
      return;
    }
    bar = step.bar;
    result = static_cast<int16_t>(bar.line);
  }
}

}  // namespace

void CheckBox(int16_t row, int16_t& column, int16_t foreground, int16_t background,
              const std::string& label, std::string& mark) {
  // Column 0 asks for centring; the 4 is the length of " [ ]". The column found goes back to the
  // caller through the reference.
  if (column == 0) column = CentredColumn(kCentreColumn, Length(label) + 4);
  mark = std::string(1, WaitInBox(row, column, foreground, background, label));
}

void CheckList(int16_t top, int16_t left, int16_t style, int16_t mode, int16_t item_colour,
               int16_t frame_colour, int16_t background, int16_t count,
               const std::vector<std::string>& lines, const std::string& valid_keys,
               int16_t& result) {
  // With no lines to choose from, nothing is drawn and no key is awaited.
  if (count < 1) {
    result = 0;
    return;
  }
  const CheckListLayout layout = LayOutCheckList(top, left, mode, count, lines);
  // A missing line shows as an empty one.
  std::vector<std::string> shown = lines;
  // Entry 0 is the title and the items start at 1, so 5 lines need 6 entries. The larger size is
  // taken so that a longer list is not cut.
  shown.resize(std::max(shown.size(), static_cast<size_t>(layout.lines) + 1));
  const int16_t item_attribute = Attribute(item_colour, background);
  const int16_t rule_style = CheckListRuleStyle(style);

  DrawBoxOnScreen(top, left, layout.bottom, layout.right, style, frame_colour, background, "");
  if (layout.title_column) {
    DrawRule(static_cast<int16_t>(top + 2), layout, rule_style, frame_colour, background);
    FastWriteOnScreen(shown[0], static_cast<int16_t>(top + 1), *layout.title_column,
                      item_attribute);
  }
  if (layout.letters) {
    DrawRule(static_cast<int16_t>(layout.bottom - 2), layout, rule_style, frame_colour, background);
    result = ChooseByLetter(layout, shown, item_colour, background, item_attribute, valid_keys);
    return;
  }
  // The starting bar is worked out from the caller's `result` before ChooseByBar begins to
  // overwrite it.
  ChooseByBar(layout, shown, item_attribute, CheckBar::Start(layout.lines, result), result);
}

}  // namespace mopkit
