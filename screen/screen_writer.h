#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace mopkit {

// The segment of the text screen that the writer stores into: B000h on a
// monochrome adapter (by the equipment word's initial video mode), B800h
// otherwise.
uint16_t VideoSegment();

// Stores the text and one attribute (low byte) straight into video memory at
// row, column; neither the cursor nor the current colours change. On colour
// adapters each byte is stored at the start of a retrace, with interrupts off.
void FastWrite(const std::string& text, int16_t row, int16_t column, int16_t attribute);

// What of `text`, written from `column` of `row`, lies on rows 1-25 and
// columns 1-80; `column` is moved to where that part starts. Empty when
// nothing does.
std::string_view PartOnScreen(int16_t row, int16_t& column, std::string_view text);

// FastWrite with whatever falls outside rows 1-25 and columns 1-80 dropped, for
// text partly off the screen: nothing wraps onto the next row or lands past
// the shown page.
void FastWriteOnScreen(const std::string& text, int16_t row, int16_t column, int16_t attribute);

// Prints what of the text lies on the screen through the console, in the
// colours given, from `column` of `row` (no centring). The screen's last cell
// goes straight to video memory in the console's attribute, because printing
// there would scroll the whole screen up a line.
void ShowTextOnScreen(int16_t row, int16_t column, int16_t foreground, int16_t background,
                      std::string_view text);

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
