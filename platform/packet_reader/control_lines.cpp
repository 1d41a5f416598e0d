#include "platform/packet_reader/control_lines.h"

namespace mopkit {

namespace {

std::string_view TrimSpaces(std::string_view text) {
  const size_t start = text.find_first_not_of(' ');
  if (start == std::string_view::npos) return {};
  return text.substr(start, text.find_last_not_of(' ') - start + 1);
}

}  // namespace

ControlLines ParseControlLines(std::string_view text) {
  ControlLines lines;
  for (int number = 1; number <= 6 && !text.empty(); ++number) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    // The CR goes before the cut, so that a CR at byte 128 of a longer line counts as text, not as
    // a line end.
    if (line.ends_with('\r')) line.remove_suffix(1);
    line = line.substr(0, kMaxControlLine);
    if (number == 1) lines.board_name = line;
    if (number == 5) {
      const size_t comma = line.find(',');
      if (comma != std::string_view::npos) lines.board_id = TrimSpaces(line.substr(comma + 1));
    }
    if (number == 6) lines.packet_date = line;
  }
  return lines;
}

}  // namespace mopkit
