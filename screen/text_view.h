#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace mopkit {

// Shows lines 1 to count (lines[0] unused) in a frame, visible rows at a time,
// each line cut or padded to width, with a position marker beside them that
// follows the first shown line. Mode 1 and 2 scroll one line a second until
// the last line is in sight (Space pauses and resumes); then mode 1 waits for
// any key and mode 2 closes two seconds later. Any other mode scrolls with
// Up, Down, Home, End, PgUp and PgDn and closes with Esc.
//
// Visible is lowered to count, and the caller's variable gets the value used.
// A count or a visible count below 1 shows nothing and returns at once. What
// of the frame lies past row 25 or column 80 is not drawn.
void TextView(int16_t top, int16_t left, int16_t text_colour, int16_t frame_colour,
              int16_t background, int16_t box_style, int16_t count, int16_t& visible, int16_t width,
              const std::vector<std::string>& lines, const std::string& title, int16_t mode);

}  // namespace mopkit
