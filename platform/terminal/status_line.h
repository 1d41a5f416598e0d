#pragma once

#include <string>
#include <string_view>

namespace mopkit {

// The terminal row below the PC's screen, which the emulated program never
// sees: the host keeps there one line that says what the run will do.
inline constexpr int kStatusRow = 26;

// What the line says: the mode in plain words, then the directory being
// worked in (empty for none). Both are printable UTF-8.
struct StatusLine {
  std::string mode;
  std::string directory;
};

// The line's text for a terminal `columns` wide: the mode whole, then the
// directory, shortened in the middle with "…" where the whole line would not
// fit. Widths are counted in characters.
std::string FitStatusLine(const StatusLine& line, int columns);

// The bytes that draw `text` on the status row in the terminal's own colours
// and bring the cursor and the rendition back as they were (DECSC, DECRC),
// so whatever drew the screen finds them as it left them.
std::string StatusLineBytes(std::string_view text);

}  // namespace mopkit
