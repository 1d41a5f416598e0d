#pragma once

#include <cstdint>

namespace mopkit {

// The sixteen colours of the PC's text palette. Backgrounds are 0-7.
inline constexpr int16_t kBlack = 0;
inline constexpr int16_t kBlue = 1;
inline constexpr int16_t kGreen = 2;
inline constexpr int16_t kCyan = 3;
inline constexpr int16_t kRed = 4;
inline constexpr int16_t kMagenta = 5;
inline constexpr int16_t kBrown = 6;
inline constexpr int16_t kGrey = 7;  // light grey, the screen's usual text
inline constexpr int16_t kDarkGrey = 8;
inline constexpr int16_t kLightBlue = 9;
inline constexpr int16_t kLightGreen = 10;
inline constexpr int16_t kLightCyan = 11;
inline constexpr int16_t kLightRed = 12;
inline constexpr int16_t kLightMagenta = 13;
inline constexpr int16_t kYellow = 14;
inline constexpr int16_t kBrightWhite = 15;

// The cell attribute that the routines writing video memory build from their
// colours; the foreground is added as it comes, unmasked.
constexpr int16_t Attribute(int16_t foreground, int16_t background) {
  return static_cast<int16_t>((background & 7) * 16 + foreground);
}

// The attribute that the console's current colours give: a foreground from
// 16 on blinks, as the colour numbers of the PC's BASIC did.
constexpr uint8_t TextAttribute(int foreground, int background) {
  const int blink = (foreground & 0x10) != 0 ? 0x80 : 0;
  return static_cast<uint8_t>(blink | ((background & 7) << 4) | (foreground & 0x0F));
}

}  // namespace mopkit
