#pragma once

#include <string>
#include <string_view>

namespace mopkit {

// What a QWK packet's CONTROL.DAT says of its board, each text as the
// file's own bytes.
struct ControlLines {
  std::string board_name;   // line 1
  std::string board_id;     // line 5, "serial,ID": after the first comma, trimmed of spaces
  std::string packet_date;  // line 6
};

inline constexpr size_t kControlBytesRead = 4096;
inline constexpr size_t kMaxControlLine = 128;

// The board lines of a CONTROL.DAT's beginning (the caller keeps at most
// kControlBytesRead of it): lines end at LF, a CR before it dropped; each is
// cut to kMaxControlLine bytes; a missing line gives an empty text.
ControlLines ParseControlLines(std::string_view text);

}  // namespace mopkit
