#pragma once

#include <optional>
#include <string>

#include "platform/terminal/cell_display.h"

namespace mopkit {

// What the terminal's terminfo entry says that the display needs.
struct TerminalInfo {
  int colours = 8;  // below 8: none to speak of
  CursorShapes cursor_shapes;
  std::string cursor_shape_reset;  // back to the terminal's own; empty without shapes
  bool places_cursor = true;       // the entry has cursor addressing (cup)
  // That addressing is ESC [ row ; column H, the form the display sends.
  bool ansi_cursor = true;
  Erasing erasing;  // from bce and ech
  // The terminal keeps a stack of window titles (see KeepsTitleStack).
  bool title_stack = false;
};

// The entry for `term` (the TERM variable's value). A terminal without an
// entry is taken to be an ANSI terminal with eight colours, which can place
// the cursor. Whether it keeps a title stack depends on $TMUX and $STY too.
TerminalInfo QueryTerminal(const char* term, int fd);

struct TerminalSize {
  int rows = 0;
  int columns = 0;
};

// The window size that the terminal on `fd` reports.
std::optional<TerminalSize> QueryTerminalSize(int fd);

}  // namespace mopkit
