#include "platform/terminal/terminal_info.h"

#include <sys/ioctl.h>

#include <charconv>
#include <cstdlib>
#include <string_view>
#include <system_error>

#include "platform/terminal/window_title.h"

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

// Whether `cup` moves the cursor as the display does: ESC [ row ; column H
// (or f), 1-based, the numbers in decimal with any leading zeros, and any
// padding ($<...>) aside.
bool IsAnsiCursorAddressing(const std::string& cup) {
  constexpr int kRow = 4;  // 0-based, as cup takes them
  constexpr int kColumn = 9;
  const char* moved = tiparm(cup.c_str(), kRow, kColumn);
  if (moved == nullptr) return false;
  std::string sequence(moved);
  for (size_t padding = 0; (padding = sequence.find("$<")) != std::string::npos;) {
    const size_t end = sequence.find('>', padding);
    if (end == std::string::npos) break;
    sequence.erase(padding, end + 1 - padding);
  }
  std::string_view rest(sequence);
  if (!rest.starts_with("\x1b[")) return false;
  rest.remove_prefix(2);
  const auto number = [&rest](int& value) {
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), value);
    if (error != std::errc() || end == rest.data()) return false;
    rest.remove_prefix(static_cast<size_t>(end - rest.data()));
    return true;
  };
  int row = 0;
  int column = 0;
  if (!number(row) || !rest.starts_with(';')) return false;
  rest.remove_prefix(1);
  if (!number(column)) return false;
  return row == kRow + 1 && column == kColumn + 1 && (rest == "H" || rest == "f");
}

// A multiplexer that the program runs under is named by the environment even
// where TERM names the terminal outside it.
bool TitleStack(const char* term, bool xt) {
  return term != nullptr &&
         KeepsTitleStack(term, xt, std::getenv("TMUX") != nullptr, std::getenv("STY") != nullptr);
}

}  // namespace

TerminalInfo QueryTerminal(const char* term, int fd) {
  TerminalInfo info;
  info.title_stack = TitleStack(term, false);
  int status = 0;
  if (term == nullptr || setupterm(term, fd, &status) != 0) return info;  // 0: found
  // An extended capability, which ncurses reads by its name.
  info.title_stack = TitleStack(term, tigetflag("XT") > 0);
  info.colours = tigetnum("colors");
  const std::string cup = StringCapability("cup");
  info.places_cursor = !cup.empty();
  info.ansi_cursor = info.places_cursor && IsAnsiCursorAddressing(cup);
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
