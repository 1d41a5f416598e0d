#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace mopkit {

// Writes the label followed by an empty box " [ ]" at row, column and waits
// for a visible character (codes 33 to 126), which it shows in the box and
// returns in mark. Column 0 centres the whole on column 40, halves going to
// the even neighbour, and the column used is written back. Every other key
// sounds the alert and leaves the box empty. The cursor shows as a thin line
// inside the box while it waits and is hidden on return.
void CheckBox(int16_t row, int16_t& column, int16_t foreground, int16_t background,
              const std::string& label, std::string& mark);

// Frames lines 1 to count (lines[0] is the title, empty for none) from top,
// left and lets the user choose one.
//
// Mode 1 (letters): the lines are shown and the last one labels a check box
// at the bottom of the frame; the typed character, upper-cased, is looked up
// in valid_keys and result is its position there (from 1). A character not
// there sounds the alert and empties the box again.
//
// Any other mode (bar): a bar starts on line 1 and Up and Down move it round
// the lines (as do H and P, which share their codes); Enter chooses the line
// under it, and result follows the bar meanwhile. Esc gives 0 when result
// came in as -1 and is refused otherwise. At most the first 20 lines are used.
//
// A count below 1 draws nothing, reads no key and gives 0. Whatever of the
// frame falls outside the 80x25 screen is not written.
void CheckList(int16_t top, int16_t left, int16_t style, int16_t mode, int16_t item_colour,
               int16_t frame_colour, int16_t background, int16_t count,
               const std::vector<std::string>& lines, const std::string& valid_keys,
               int16_t& result);

}  // namespace mopkit
