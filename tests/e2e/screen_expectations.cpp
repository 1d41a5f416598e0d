/*
 * Compares a terminal program's screen cell by cell, and its output and modes after the end, and
 * words each mismatch for a test log. Text and frame checks share one comparison that stops at the
 * first wrong cell. They return an AssertionResult, so the caller picks EXPECT or ASSERT. Checks
 * on the terminal's state need the program to have ended, an order the farewell helper keeps.
 */
#include "tests/e2e/screen_expectations.h"

#include <array>
#include <cstdio>

#include "tests/support/output_checks.h"
#include "tests/support/program_screens.h"

namespace mopkit::e2e {

namespace {

// Adds the code point outside ASCII, since frame glyphs look alike in a log: U+2550 prints as the
// glyph, then " U+2550". Even eight hex digits fit the 16 bytes with the terminator.
std::string Glyph(char32_t c) {
  if (c < 0x80) return std::string(1, static_cast<char>(c));
  std::array<char, 16> number{};
  std::snprintf(number.data(), number.size(), " U+%04X", static_cast<unsigned>(c));
  return EncodeUtf8(std::u32string(1, c)) + number.data();
}

std::string Describe(const Cell& cell) {
  return "'" + Glyph(cell.ch) + "' " + std::to_string(cell.foreground) + " on " +
         std::to_string(cell.background);
}

}  // namespace

std::string Repeat(std::string_view text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

// Centres on an 80-column picture, whatever the terminal's real width. Halving rounds down, so 22
// and 23 code points both start at column 29.
int CentredColumn(std::string_view utf8) { return 40 - CodePoints(utf8) / 2; }

testing::AssertionResult ShowsText(const TerminalScreen& screen, int row, int column,
                                   std::string_view utf8, int foreground, int background) {
  // Decoded first so that each index is one code point and one column; a three-byte frame glyph
  // would otherwise span three cells. Empty text passes.
  const std::u32string expected = DecodeUtf8(utf8);
  for (size_t i = 0; i < expected.size(); ++i) {
    const int at = column + static_cast<int>(i);
    const Cell cell = screen.cell(row, at);
    if (cell.ch != expected[i] || cell.foreground != foreground || cell.background != background) {
      Cell wanted;
      wanted.ch = expected[i];
      wanted.foreground = foreground;
      wanted.background = background;
      return testing::AssertionFailure()
             << "row " << row << " column " << at << ": " << Describe(cell) << ", expected "
             << Describe(wanted) << "\nrow " << row << ": |" << screen.row_text(row) << "|";
    }
  }
  return testing::AssertionSuccess();
}

testing::AssertionResult IsBlank(const TerminalScreen& screen, int row, int first, int last,
                                 int background, std::optional<int> foreground) {
  // Both ends are included; a range with first above last passes unread. The foreground counts
  // only when given, as a space shows none.
  for (int column = first; column <= last; ++column) {
    const Cell cell = screen.cell(row, column);
    if (cell.ch != U' ' || cell.background != background ||
        (foreground && cell.foreground != *foreground)) {
      return testing::AssertionFailure() << "row " << row << " column " << column << ": "
                                         << Describe(cell) << ", expected a blank on " << background
                                         << "\nrow " << row << ": |" << screen.row_text(row) << "|";
    }
  }
  return testing::AssertionSuccess();
}

testing::AssertionResult HasDoubleFrame(const TerminalScreen& screen, int top, int left, int bottom,
                                        int right, int rule_row) {
  // Columns strictly between the sides: 10 and 70 give 59, which puts the corners exactly on left
  // and right.
  const int inside = right - left - 1;
  if (auto result = ShowsText(screen, top, left, "╔" + Repeat("═", inside) + "╗", kGrey, kBlack);
      !result) {
    return result;
  }
  for (int row = top + 1; row < bottom; ++row) {
    // Rows start at top + 1, so with top at 1 or more the default 0 matches none. The rule's
    // string already holds its joints, which the plain side check below would reject.
    if (row == rule_row) {
      if (auto result =
              ShowsText(screen, row, left, "╠" + Repeat("═", inside) + "╣", kGrey, kBlack);
          !result) {
        return result;
      }
      continue;
    }
    for (int column : {left, right}) {
      if (auto result = ShowsText(screen, row, column, "║", kGrey, kBlack); !result) return result;
    }
  }
  return ShowsText(screen, bottom, left, "╚" + Repeat("═", inside) + "╝", kGrey, kBlack);
}

testing::AssertionResult LeftTerminalAsFound(const PtySession& session) {
  const TerminalScreen& screen = session.screen();
  if (!SameTerminalModes(session.modes_at_start(), session.modes_now())) {
    return testing::AssertionFailure() << "the terminal's line modes differ from those at start";
  }
  if (const auto changed = ModesLeftChanged(session.output()); !changed.empty()) {
    auto failure = testing::AssertionFailure() << "modes not put back:";
    for (const std::string& mode : changed) failure << " [" << mode << "]";
    return failure;
  }
  if (!screen.cursor_visible()) return testing::AssertionFailure() << "the cursor is left hidden";
  if (!screen.pen_is_default()) {
    return testing::AssertionFailure() << "colours or renditions are left set";
  }
  if (screen.alternate_screen_used()) {
    return testing::AssertionFailure() << "the alternate screen was used";
  }
  if (screen.lines_scrolled_off() != 0) {
    return testing::AssertionFailure()
           << screen.lines_scrolled_off() << " lines scrolled off the top of the terminal";
  }
  return testing::AssertionSuccess();
}

testing::AssertionResult WroteNoStrayControl(const PtySession& session) {
  if (const auto stray = FindStrayControl(session.output())) {
    return testing::AssertionFailure()
           << stray->what << " at byte " << stray->offset << ": " << stray->context;
  }
  return testing::AssertionSuccess();
}

void ExpectFarewellAndNormalEnd(PtySession& session, int status) {
  const TerminalScreen& screen = session.screen();
  // Only an EXPECT, so a missing farewell still lets the exit and terminal checks run.
  EXPECT_TRUE(session.wait_for_text(12, CentredColumn(kThanks), kThanks)) << screen.dump();
  const auto ended = session.wait_for_exit();
  // ended is dereferenced below, so this must stop the function. It returns from here only; the
  // caller carries on.
  ASSERT_TRUE(ended) << "still running:\n" << screen.dump();
  EXPECT_TRUE(ended->exited);
  EXPECT_EQ(ended->code, status);
  EXPECT_TRUE(LeftTerminalAsFound(session));
  EXPECT_TRUE(WroteNoStrayControl(session));
}

}  // namespace mopkit::e2e
