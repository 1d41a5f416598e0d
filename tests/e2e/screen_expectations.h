#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "platform/core/pc_colours.h"
#include "tests/support/pty_session.h"
#include "tests/support/terminal_screen.h"

namespace mopkit::e2e {

std::string Repeat(std::string_view text, int times);

// The column where the program starts a centred line of this text.
int CentredColumn(std::string_view utf8);

// The cells from (row, column) hold `utf8`, each in these colours.
testing::AssertionResult ShowsText(const TerminalScreen& screen, int row, int column,
                                   std::string_view utf8, int foreground, int background);

// Columns first to last of the row are blanks on the background (and, when
// given, in the foreground).
testing::AssertionResult IsBlank(const TerminalScreen& screen, int row, int first, int last,
                                 int background, std::optional<int> foreground = std::nullopt);

// A double-line frame, grey on black, on exactly these rows and columns;
// on `rule_row` (when not 0) a double rule joins its sides.
testing::AssertionResult HasDoubleFrame(const TerminalScreen& screen, int top, int left, int bottom,
                                        int right, int rule_row = 0);

// After the end: the terminal's line modes as before the start, every mode
// the program switched put back, the cursor visible, no colour left set, no
// alternate screen, nothing scrolled off the top.
testing::AssertionResult LeftTerminalAsFound(const PtySession& session);

// Everything written to the terminal was glyphs and escape sequences (CR,
// LF, BS and BEL aside).
testing::AssertionResult WroteNoStrayControl(const PtySession& session);

// The farewell, then a normal end with `status` (0: every tagged packet went;
// 1: one was kept), the terminal as it was found and nothing stray written.
void ExpectFarewellAndNormalEnd(PtySession& session, int status = 0);

}  // namespace mopkit::e2e
