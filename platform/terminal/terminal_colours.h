#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/machine.h"

namespace mopkit {

// How the terminal can show the PC's attributes.
enum class ColourMode {
  kSixteen,     // bright foregrounds as SGR 90-97
  kEight,       // bright foregrounds as bold on the eight base colours
  kMonochrome,  // the monochrome adapter: intensity, underline and inverse only
};

// How one attribute byte shows on the terminal. The blink bit is not shown.
struct CellStyle {
  int foreground = 0;  // SGR parameter 30-37 or 90-97; 0 leaves the terminal's own
  int background = 0;  // SGR parameter 40-47; 0 leaves the terminal's own
  bool bold = false;
  bool underline = false;
  bool reverse = false;
  bool hidden = false;  // drawn as a blank
  bool operator==(const CellStyle&) const = default;
};

CellStyle StyleFor(uint8_t attribute, ColourMode mode);

// A complete SGR sequence for the style, starting from a reset, so it does
// not depend on what the terminal had before.
std::string SgrFor(const CellStyle& style);

// The shortest SGR sequence that takes the terminal from rendition `from`
// to `to`: only what differs, or a reset and all of `to` where that is
// shorter (always where `from` is not known); empty when nothing differs.
// Hidden is not compared: a hidden cell is drawn as a blank. Bold, underline and inverse go off
// through their own codes (22, 24, 27) only in the colour modes: a terminal
// without colours may know no other way off than the reset.
std::string SgrChange(const std::optional<CellStyle>& from, const CellStyle& to, ColourMode mode);

// The monochrome adapter is used when the terminal shows fewer than eight
// colours, when NO_COLOR is set to anything, or when asked for.
bool WantsMonochrome(int terminal_colours, std::string_view no_color, bool mono_option);

ColourMode ColourModeFor(VideoAdapter adapter, int terminal_colours);

}  // namespace mopkit
