// The line that the terminal host keeps below the PC's screen on a terminal
// taller than it: what Enter will do, and where.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/e2e/screen_expectations.h"
#include "tests/support/program_screens.h"
#include "tests/support/pty_session.h"

namespace mopkit::e2e {
namespace {

// Five rows more than the PC's 25: the line goes on row 26, and rows 27 to 30 are left to be
// checked as blank.
constexpr int kTallRows = 30;
constexpr int kStatusRow = 26;

// The status row shows `words` first, in the terminal's own colours, and
// the rows from `first_blank` on are blank.
void ExpectStatusLine(const TerminalScreen& screen, const std::string& words,
                      int first_blank = kStatusRow + 1) {
  const std::string row = screen.row_text(kStatusRow);
  EXPECT_TRUE(row.starts_with(words)) << screen.dump();
  EXPECT_TRUE(screen.cell(kStatusRow, 1).default_colours);
  for (int below = first_blank; below <= screen.rows(); ++below) {
    EXPECT_TRUE(IsBlank(screen, below, 1, screen.columns(), kBlack)) << "row " << below;
  }
}

TEST(StatusLine, SaysWhatEnterWillDoInEachMode) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::vector<std::pair<std::string, std::string>> environment;
    std::string words;
    bool with_directory = true;
  };
  const Case cases[] = {
      {"for good", {"QWK"}, {}, "Enter deletes the tagged packets for good"},
      {"to the trash", {"--trash", "QWK"}, {}, "Enter moves the tagged packets to the trash"},
      {"to the trash by the environment",
       {"QWK"},
       {{"MOPKIT_TRASH", "on"}},
       "Enter moves the tagged packets to the trash"},
      {"a dry run", {"-n", "--trash", "QWK"}, {}, "Dry run: nothing will be deleted"},
      {"fast", {"--fast", "QWK"}, {}, "Enter deletes the tagged packets for good · fast clock"},
      {"fast by the environment",
       {"QWK"},
       {{"MOPKIT_FAST", "on"}},
       "Enter deletes the tagged packets for good · fast clock"},
      {"--no-fast over the environment",
       {"--no-fast", "QWK"},
       {{"MOPKIT_FAST", "1"}},
       "Enter deletes the tagged packets for good"},
      {"the tour", {"--tour"}, {}, "Tour of the screen toolkit", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PacketDir dir;
    dir.add({.name = "KEEP.QWK"});
    Launch launch = LaunchIn(dir, c.args);
    launch.rows = kTallRows;
    launch.environment = c.environment;
    launch.fast_clock = false;  // the clock's words are the table's to give
    PtySession session(launch);
    const TerminalScreen& screen = session.screen();
    ASSERT_TRUE(session.wait_for_text(kStatusRow, 1, c.words)) << screen.dump();
    session.settle();
    ExpectStatusLine(screen, c.words);
    const std::string row = screen.row_text(kStatusRow);
    EXPECT_EQ(row.find("fast clock") != std::string::npos,
              std::string_view(c.words).find("fast clock") != std::string_view::npos)
        << row;
    const std::string where = " · " + dir.path().string();
    EXPECT_EQ(row.find(where) != std::string::npos, c.with_directory) << row;
    // Ctrl+C leaves the full picture, with the prompt's row below it.
    session.send("\x03");
    ASSERT_TRUE(session.wait_for_exit()) << screen.dump();
    EXPECT_TRUE(IsBlank(screen, kStatusRow, 1, screen.columns(), kBlack))
        << "the status line is left behind:\n"
        << screen.dump();
    EXPECT_TRUE(LeftTerminalAsFound(session));
  }
}

TEST(StatusLine, NoneOnTwentyFiveRowsAndGoneAndBackWithAResize) {
  PacketDir dir;
  dir.add({.name = "KEEP.QWK"});
  PtySession session(LaunchIn(dir, {"QWK"}));
  const TerminalScreen& screen = session.screen();
  ASSERT_EQ(WaitForScreen(session, kListTop, 18, kListTitle), Reached::kScreen) << screen.dump();
  session.settle();
  // The row's words drawn in the terminal's own colours; the window title
  // says them too.
  const std::string drawn = "\x1b[0mEnter deletes";
  EXPECT_EQ(session.output().find(drawn), std::string::npos) << "drawn on 25 rows";

  session.resize(kTallRows, 80);
  ASSERT_TRUE(session.wait_for_text(kStatusRow, 1, "Enter deletes")) << screen.dump();
  session.settle();
  // The list's own row below it.
  ExpectStatusLine(screen, "Enter deletes the tagged packets for good", kStatusRow + 2);
  EXPECT_TRUE(screen.row_text(kStatusRow + 1).starts_with("KEEP.QWK · 0 bytes · "));

  const size_t before = session.output().size();
  session.resize(25, 80);
  session.settle();
  EXPECT_EQ(session.output().find(drawn, before), std::string::npos) << "drawn again on 25 rows";
  session.resize(kTallRows, 80);
  ASSERT_TRUE(session.wait_for_text(kStatusRow, 1, "Enter deletes")) << screen.dump();
  EXPECT_TRUE(ShowsText(screen, 1, 1, kTitle, kBrightWhite, kBlue));

  session.press(VTERM_KEY_ENTER);
  ExpectFarewellAndNormalEnd(session);
  EXPECT_TRUE(IsBlank(screen, kStatusRow, 1, 80, kBlack)) << screen.dump();
}

// On exactly 26 rows the status row fits, and an end at the list leaves the
// picture where it is, nothing scrolled off.
TEST(StatusLine, OnExactlyTwentySixRowsAndNothingScrolledAtTheEnd) {
  PacketDir dir;
  dir.add({.name = "KEEP.QWK"});
  Launch launch = LaunchIn(dir, {"QWK"});
  launch.rows = 26;
  PtySession session(launch);
  const TerminalScreen& screen = session.screen();
  ASSERT_TRUE(session.wait_for_text(kStatusRow, 1, "Enter deletes")) << screen.dump();
  ASSERT_EQ(WaitForScreen(session, kListTop, 18, kListTitle), Reached::kScreen) << screen.dump();
  session.settle();
  session.send("\x03");
  const auto status = session.wait_for_exit();
  ASSERT_TRUE(status) << screen.dump();
  EXPECT_EQ(status->shell_status(), 130);
  EXPECT_EQ(screen.lines_scrolled_off(), 0) << screen.dump();
  EXPECT_TRUE(ShowsText(screen, 1, 1, kTitle, kBrightWhite, kBlue)) << screen.dump();
  EXPECT_TRUE(IsBlank(screen, kStatusRow, 1, 80, kBlack)) << screen.dump();
}

}  // namespace
}  // namespace mopkit::e2e
