#include "platform/terminal/terminal_info.h"

#include <sys/ioctl.h>

// terminfo's header defines its capability names as macros; nothing after it
// may use them as names.
#include <term.h>

namespace mopkit {

namespace {

std::string StringCapability(const char* name) {
  const char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return {};
  return value;
}

// DECSCUSR through the entry's Ss: 1 a blinking block, 3 a blinking
// underline (the PC's cursor blinks), 0 the terminal's own shape.
std::string CursorStyle(const std::string& set_style, int style) {
  const char* sequence = tiparm(set_style.c_str(), style);
  return sequence == nullptr ? std::string{} : std::string(sequence);
}

}  // namespace

TerminalInfo QueryTerminal(const char* term, int fd) {
  TerminalInfo info;
  int status = 0;
  if (term == nullptr || setupterm(term, fd, &status) != 0) return info;  // 0: found
  info.colours = tigetnum("colors");
  info.places_cursor = !StringCapability("cup").empty();
  info.erasing = {.current_background = tigetflag("bce") > 0,
                  .characters = !StringCapability("ech").empty()};
  if (const std::string set_style = StringCapability("Ss"); !set_style.empty()) {
    info.cursor_shapes = {CursorStyle(set_style, 3), CursorStyle(set_style, 1)};
    info.cursor_shape_reset = CursorStyle(set_style, 0);
  }
  del_curterm(cur_term);
  return info;
}

std::optional<TerminalSize> QueryTerminalSize(int fd) {
  winsize size{};
  if (ioctl(fd, TIOCGWINSZ, &size) != 0) return std::nullopt;
  return TerminalSize{size.ws_row, size.ws_col};
}

}  // namespace mopkit
