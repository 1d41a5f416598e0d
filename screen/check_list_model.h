#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/pc_keys.h"

namespace mopkit {

// The DividerStyle of a check list's rules: always a double rule, whose ends
// join the frame's sides, double for the odd box styles and single for the
// even ones; 0 (no rule) for a style without sides.
int16_t CheckListRuleStyle(int16_t box_style);

// Where the parts of a check list stand, rows and columns absolute. Lines
// 1 to lines stand on rows first_row onwards; the title, when there is one,
// on row top + 1 with a rule below it on top + 2. In letter mode the last
// line is the check box's label, on row bottom - 1 below a rule on
// bottom - 2, and the lines above it stand from column left + 3; in bar mode
// each line is a bar inner() cells wide from column left + 1.
struct CheckListLayout {
  bool letters;
  int lines;
  int16_t top, left, bottom, right;
  int16_t centre;
  int16_t first_row;
  std::optional<int16_t> title_column;
  std::optional<int16_t> box_column;

  int16_t row_of(int line) const { return static_cast<int16_t>(first_row + line - 1); }
  int16_t inner() const { return static_cast<int16_t>(right - left - 1); }
  friend bool operator==(const CheckListLayout&, const CheckListLayout&) = default;
};

// The layout of lines 1 to count (count >= 1) with lines[0] as the title
// (empty for none) and any missing line as an empty one. Mode 1 is letter
// mode, any other bar mode, which takes at most the first 20 lines.
CheckListLayout LayOutCheckList(int16_t top, int16_t left, int16_t mode, int16_t count,
                                const std::vector<std::string>& lines);

// Bar mode: the line under the bar, from 1 to lines, and whether Esc may end
// the list, which only a result of -1 coming in allows.
struct CheckBar {
  int lines;
  bool esc_allowed;
  int line = 1;

  static CheckBar Start(int lines, int16_t result_on_entry) {
    return {.lines = lines, .esc_allowed = result_on_entry == -1};
  }
  friend bool operator==(const CheckBar&, const CheckBar&) = default;
};

enum class BarOutcome {
  kMoved,    // the bar stands on another line: the bars are drawn again
  kChosen,   // Enter: the line under the bar is the result
  kLeft,     // Esc where allowed: the result is 0
  kRefused,  // the alert sounds and nothing is drawn again
};

struct BarStep {
  CheckBar bar;
  BarOutcome outcome;
  friend bool operator==(const BarStep&, const BarStep&) = default;
};

// The bar after a key, read by its last character: Down and Up move the bar
// round the lines (from the last to the first and back), and so do P and H,
// which share their codes.
BarStep Press(const CheckBar& bar, PcKey key);

// Letter mode: the position (from 1) in valid_keys of the typed mark,
// upper-cased; none for a mark not there.
std::optional<int16_t> LetterResult(char mark, const std::string& valid_keys);

}  // namespace mopkit
