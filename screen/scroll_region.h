#pragma once

#include <cstdint>
#include <string>

namespace mopkit {

// Moves the rectangle's contents by whole lines through the video BIOS:
// direction 1 up (the text goes on the freed bottom row), -1 down (on the
// freed top row); any other direction does nothing. The freed line and the
// text take the attribute of the cell above and left of the rectangle, which
// in a list is its frame's corner.
void ScrollRegion(int16_t top, int16_t left, int16_t bottom, int16_t right, int16_t lines,
                  int16_t direction, const std::string& text);

}  // namespace mopkit
