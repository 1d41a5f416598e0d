#include "platform/terminal/terminal_info.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace mopkit {
namespace {

TEST(TerminalInfo, ColoursAndCursorShapesFromTheTerminfoEntry) {
  struct Case {
    const char* name;
    const char* term;
    int colours;
    bool shapes;
  };
  const Case cases[] = {
      {"xterm with 256 colours", "xterm-256color", 256, true},
      {"tmux", "tmux-256color", 256, true},
      {"Linux console", "linux", 8, false},
      {"screen", "screen", 8, false},
      {"dumb terminal", "dumb", -1, false},
      {"no entry: an ANSI terminal", "no-such-terminal-anywhere", 8, false},
      {"TERM not set", nullptr, 8, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TerminalInfo info = QueryTerminal(c.term, STDOUT_FILENO);
    EXPECT_EQ(info.colours, c.colours);
    if (c.shapes) {
      EXPECT_EQ(info.cursor_shapes.underline, "\x1b[3 q");
      EXPECT_EQ(info.cursor_shapes.block, "\x1b[1 q");
      EXPECT_EQ(info.cursor_shape_reset, "\x1b[0 q");
    } else {
      EXPECT_EQ(info.cursor_shapes.underline, "");
      EXPECT_EQ(info.cursor_shapes.block, "");
      EXPECT_EQ(info.cursor_shape_reset, "");
    }
  }
}

}  // namespace
}  // namespace mopkit
