#pragma once

#include <cstdint>
#include <string>

namespace mopkit {

// Shows the text centred on a column of the row and rotates it one character
// to the left about ten times a second until a key is pressed; the key is
// taken and dropped. Column 0 means 40 and is written back as 40. Characters
// that would fall off the 80x25 screen are not written. Each step overwrites
// the last in place, in the screen's last cell too, where printing would
// scroll the screen.
void Marquee(int16_t row, int16_t& column, int16_t foreground, int16_t background,
             const std::string& text);

}  // namespace mopkit
