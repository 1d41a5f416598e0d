#pragma once

#include <cstdint>
#include <string>

namespace mopkit {

// The segment of the text screen that the writer stores into: B000h on a
// monochrome adapter (by the equipment word's initial video mode), B800h
// otherwise.
uint16_t VideoSegment();

// Stores the text and one attribute (low byte) straight into video memory at
// row, column; neither the cursor nor the current colours change. On colour
// adapters each byte is stored at the start of a retrace, with interrupts off.
void FastWrite(const std::string& text, int16_t row, int16_t column, int16_t attribute);

// FastWrite with whatever falls outside rows 1-25 and columns 1-80 dropped, for
// text partly off the screen: nothing wraps onto the next row or lands past
// the shown page.
void FastWriteOnScreen(const std::string& text, int16_t row, int16_t column, int16_t attribute);

// Sets the current colours, places the cursor and prints the text there.
// Column 0 centres the text on column 40, a negative column on that column;
// the computed column is written back into the caller's variable.
void ShowText(int16_t row, int16_t& column, int16_t foreground, int16_t background,
              const std::string& text);

// Waits whole seconds on the time-of-day clock, across midnight too.
void Pause(int16_t seconds);

// The three-tone warning: 1000, 1500 and 600 Hz, one tick each.
void Alert();

}  // namespace mopkit
