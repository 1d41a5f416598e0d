#pragma once

#include <string>
#include <string_view>

#include "platform/core/pc_screen.h"

namespace mopkit {

// The terminal rows below the PC's screen, which the emulated program never
// sees. The first says what the run will do; the second, while the program
// lists packets, which packet is under the bar and what is tagged.
inline constexpr int kStatusRow = kScreenRows + 1;
inline constexpr int kPacketRow = kStatusRow + 1;
// What stands between the parts of either row.
inline constexpr std::string_view kRowSeparator = " \u00b7 ";

// What the status row says: the mode in plain words, a note about what was
// listed (empty for none), then the directory being worked in (empty for
// none). All are printable UTF-8.
struct StatusLine {
  std::string mode;
  std::string directory;
  std::string note;
};

// The status row's text for a terminal `columns` wide: the mode and the
// note whole, then the directory, shortened in the middle with "…" where the
// whole line would not fit. Widths are counted in terminal cells.
std::string FitStatusLine(const StatusLine& line, int columns);

// The packet row's text: the description of the packet under the bar, then
// what is tagged; where both do not fit, the description is cut (with "…")
// before the tagged count is.
std::string FitPacketRow(std::string_view packet, std::string_view tagged, int columns);

// The bytes that draw `text` on terminal row `row` of a terminal `columns`
// wide, in the terminal's own colours, and bring the cursor and the
// rendition back as they were (DECSC, DECRC), so whatever drew the screen
// finds them as it left them.
std::string RowBytes(int row, std::string_view text, int columns);

// The same for a row that shows `before`: only the cells that change are
// written (nothing when none does).
std::string RowUpdateBytes(int row, std::string_view before, std::string_view after, int columns);

}  // namespace mopkit
