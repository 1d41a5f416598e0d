/*
 * Turns a PC attribute byte into a CellStyle for one of three colour modes, and CellStyles into
 * the SGR sequences that set them. StyleFor looks the style up in a table filled on its first
 * call; SgrFor writes a style out whole, and SgrChange compares that with sending only the
 * differences. The last two functions choose between monochrome and colour.
 */
#include "platform/terminal/terminal_colours.h"

#include <array>
#include <optional>
#include <span>

#include "platform/core/pc_colours.h"
#include "platform/terminal/escape_sequences.h"

namespace mopkit {

namespace {

// The PC numbers blue 1 and red 4; ANSI the other way round.
int AnsiFromPc(int pc) { return ((pc & 1) << 2) | (pc & 2) | ((pc & 4) >> 2); }

CellStyle MonochromeStyle(uint8_t attribute) {
  // The monochrome adapter's rules: black on black is invisible, black on
  // grey is inverse, a blue foreground is underlined, and bit 3 is intensity.
  const int foreground = attribute & 0x07;
  const int background = (attribute >> 4) & 0x07;
  // These two returns come before intensity is looked at, so 0x08 is still hidden and 0x78 is
  // reverse without bold.
  if (foreground == kBlack && background == kBlack) return {.hidden = true};
  if (foreground == kBlack && background == kGrey) return {.reverse = true};
  return {.bold = (attribute & 0x08) != 0, .underline = foreground == kBlue};
}

// Attribute 0x1E, foreground 14 on background 1, becomes 93 on 44 with sixteen colours, and bold
// 33 on 44 with eight.
CellStyle WorkedOutStyle(uint8_t attribute, ColourMode mode) {
  if (mode == ColourMode::kMonochrome) return MonochromeStyle(attribute);
  const int foreground = attribute & 0x0F;
  const int background = (attribute >> 4) & 0x07;
  const bool bright = foreground >= kDarkGrey;  // the first of the bright eight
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

}  // namespace

CellStyle StyleFor(uint8_t attribute, ColourMode mode) {
  // Asked of every cell the display looks at: worked out once per attribute.
  static const auto kStyles = [] {
    // Indexed by the enumerator's value, so a new ColourMode needs both a larger array and a place
    // in the loop's list; otherwise its row is missing or holds default styles.
    std::array<std::array<CellStyle, 256>, 3> styles{};
    for (const ColourMode each :
         {ColourMode::kSixteen, ColourMode::kEight, ColourMode::kMonochrome}) {
      for (int value = 0; value < 256; ++value) {
        styles[static_cast<size_t>(each)][static_cast<size_t>(value)] =
            WorkedOutStyle(static_cast<uint8_t>(value), each);
      }
    }
    return styles;
  }();
  return kStyles[static_cast<size_t>(mode)][attribute];
}

std::string SgrFor(const CellStyle& style) {
  // Parameter 0, the reset, is already in place, hence the count from 1; three flags and two
  // colours fill the other five.
  std::array<int, 6> parameters{0};
  size_t count = 1;
  if (style.bold) parameters[count++] = 1;
  if (style.underline) parameters[count++] = 4;
  if (style.reverse) parameters[count++] = 7;
  if (style.foreground != 0) parameters[count++] = style.foreground;
  if (style.background != 0) parameters[count++] = style.background;
  return Sgr(std::span(parameters).first(count));
}

std::string SgrChange(const std::optional<CellStyle>& from, const CellStyle& to, ColourMode mode) {
  if (!from) return SgrFor(to);
  if (from->bold == to.bold && from->underline == to.underline && from->reverse == to.reverse &&
      from->foreground == to.foreground && from->background == to.background) {
    return {};
  }
  const bool turns_off = (from->bold && !to.bold) || (from->underline && !to.underline) ||
                         (from->reverse && !to.reverse);
  if (turns_off && mode == ColourMode::kMonochrome) return SgrFor(to);

  std::array<int, 5> changes{};
  size_t count = 0;
  if (from->bold != to.bold) changes[count++] = to.bold ? 1 : 22;
  if (from->underline != to.underline) changes[count++] = to.underline ? 4 : 24;
  if (from->reverse != to.reverse) changes[count++] = to.reverse ? 7 : 27;
  if (from->foreground != to.foreground) {
    // Parameter 0 would reset everything, so the terminal's own colour is asked for by 39, and by
    // 49 for the background.
    changes[count++] = to.foreground == 0 ? 39 : to.foreground;
  }
  if (from->background != to.background) {
    changes[count++] = to.background == 0 ? 49 : to.background;
  }
  std::string changed = Sgr(std::span(changes).first(count));
  std::string reset = SgrFor(to);
  // Going from bold 33 on 44 to a default style takes 22, 39 and 49, but the reset alone does it
  // with 0.
  return changed.size() < reset.size() ? changed : reset;
}

bool WantsMonochrome(int terminal_colours, std::string_view no_color, bool mono_option) {
  return mono_option || !no_color.empty() || terminal_colours < 8;
}

// The adapter decides first; on a colour adapter even a count below eight gives kEight.
ColourMode ColourModeFor(VideoAdapter adapter, int terminal_colours) {
  if (adapter == VideoAdapter::kMonochrome) return ColourMode::kMonochrome;
  return terminal_colours >= 16 ? ColourMode::kSixteen : ColourMode::kEight;
}

}  // namespace mopkit
