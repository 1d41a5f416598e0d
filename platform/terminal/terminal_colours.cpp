#include "platform/terminal/terminal_colours.h"

namespace mopkit {

namespace {

// The PC numbers blue 1 and red 4; ANSI the other way round.
int AnsiFromPc(int pc) { return ((pc & 1) << 2) | (pc & 2) | ((pc & 4) >> 2); }

CellStyle MonochromeStyle(uint8_t attribute) {
  // The monochrome adapter's rules: no foreground and no background is
  // invisible, black on grey is inverse, foreground 1 is underlined, and
  // bit 3 is intensity.
  const int foreground = attribute & 0x07;
  const int background = (attribute >> 4) & 0x07;
  if (foreground == 0 && background == 0) return {.hidden = true};
  if (foreground == 0 && background == 7) return {.reverse = true};
  return {.bold = (attribute & 0x08) != 0, .underline = foreground == 1};
}

}  // namespace

CellStyle StyleFor(uint8_t attribute, ColourMode mode) {
  if (mode == ColourMode::kMonochrome) return MonochromeStyle(attribute);
  const int foreground = attribute & 0x0F;
  const int background = (attribute >> 4) & 0x07;
  const bool bright = foreground >= 8;
  CellStyle style;
  style.background = 40 + AnsiFromPc(background);
  if (mode == ColourMode::kSixteen) {
    style.foreground = (bright ? 90 : 30) + AnsiFromPc(foreground & 7);
  } else {
    style.foreground = 30 + AnsiFromPc(foreground & 7);
    style.bold = bright;
  }
  return style;
}

std::string SgrFor(const CellStyle& style) {
  std::string sgr = "\x1b[0";
  if (style.bold) sgr += ";1";
  if (style.underline) sgr += ";4";
  if (style.reverse) sgr += ";7";
  if (style.foreground != 0) sgr += ";" + std::to_string(style.foreground);
  if (style.background != 0) sgr += ";" + std::to_string(style.background);
  sgr += 'm';
  return sgr;
}

bool WantsMonochrome(int terminal_colours, std::string_view no_color, bool mono_option) {
  return mono_option || !no_color.empty() || terminal_colours < 8;
}

ColourMode ColourModeFor(VideoAdapter adapter, int terminal_colours) {
  if (adapter == VideoAdapter::Monochrome) return ColourMode::kMonochrome;
  return terminal_colours >= 16 ? ColourMode::kSixteen : ColourMode::kEight;
}

}  // namespace mopkit
