#pragma once

#include <cstdint>
#include <string>

namespace mopkit {

// Frames a rectangle (corners on the given rows and columns) in BoxStyle 1-4,
// 5-8 with a drop shadow, clearing its inside; style 0 only clears it. A
// title goes unchanged onto the top border from column left + 3.
void DrawBox(int16_t top, int16_t left, int16_t bottom, int16_t right, int16_t style,
             int16_t foreground, int16_t background, const std::string& title);

// A rule whose ends join a frame's border: DividerStyle 1-4 horizontal, 5-8 vertical.
void DrawDivider(int16_t row1, int16_t column1, int16_t row2, int16_t column2, int16_t style,
                 int16_t foreground, int16_t background);

// The DividerStyle whose lines and joints match the frame of a BoxStyle: a
// vertical rule of the same weight; 0 (no rule) for a style without a frame.
int16_t MatchingDividerStyle(int16_t box_style);

// DrawBox and DrawDivider for a frame that may lie partly off the 80x25
// screen: the same picture with what falls off the screen dropped, where the
// plain routines would wrap it onto the next row.
void DrawBoxOnScreen(int16_t top, int16_t left, int16_t bottom, int16_t right, int16_t style,
                     int16_t foreground, int16_t background, const std::string& title);
void DrawDividerOnScreen(int16_t row1, int16_t column1, int16_t row2, int16_t column2,
                         int16_t style, int16_t foreground, int16_t background);

}  // namespace mopkit
