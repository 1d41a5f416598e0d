// The program under a job-control shell: Ctrl+Z hands the terminal back as
// it was, and the shell's fg takes it again with the screen repainted.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/screen_expectations.h"
#include "tests/support/output_checks.h"
#include "tests/support/program_screens.h"
#include "tests/support/pty_session.h"

namespace mopkit::e2e {
namespace {

// Below the program's 25 rows, so the shell's words scroll nothing away.
constexpr int kRows = 40;

TEST(JobControl, RunsWithRawKeysAndNoFlowControl) {
  PacketDir dir;
  dir.add({.name = "KEEP.QWK"});
  PtySession session(LaunchIn(dir, {"QWK"}));
  ASSERT_TRUE(WaitForBanner(session)) << session.screen().dump();
  const termios modes = session.modes_now();
  // Ctrl+S, Ctrl+Q, Ctrl+C and Ctrl+Z must reach the program as bytes.
  EXPECT_EQ(modes.c_iflag & (IXON | IXOFF | ICRNL), 0u);
  EXPECT_EQ(modes.c_lflag & (ISIG | ICANON | ECHO | IEXTEN), 0u);
}

TEST(JobControl, CtrlZSuspendsWithTheTerminalRestoredAndFgRepaints) {
  PacketDir dir;
  dir.add({.name = "KEEP.QWK", .size = 100});
  Launch launch = LaunchIn(dir, {});
  launch.rows = kRows;
  launch.program = "/bin/bash";
  // -m: the shell runs the program as a job of its own, which Ctrl+Z can stop;
  // without --fast, so that Ctrl+Z comes while the banner's real pause lasts.
  launch.args = {"-mc", "\"$0\" QWK; echo ==stopped==; read -r line; fg", MopkitBinary().string()};
  PtySession session(launch);
  const TerminalScreen& screen = session.screen();
  ASSERT_TRUE(WaitForBanner(session)) << screen.dump();

  session.send("\x1a");
  ASSERT_TRUE(session.wait_until([&] {
    for (int row = 15; row <= kRows; ++row) {  // below the banner's frame
      if (screen.row_text(row).find("==stopped==") != std::string::npos) return true;
    }
    return false;
  })) << screen.dump();
  session.settle();
  EXPECT_TRUE(SameTerminalModes(session.modes_at_start(), session.modes_now()));
  EXPECT_TRUE(screen.cursor_visible());
  EXPECT_TRUE(screen.pen_is_default());
  EXPECT_TRUE(ModesLeftChanged(session.output()).empty());
  EXPECT_TRUE(ShowsText(screen, 12, 16, kReaders, kBrightWhite, kBlack)) << "screen left as it was";
  const size_t stopped_at = session.output().size();

  session.send("\r");  // the shell's read; then fg
  const Reached reached = WaitForScreen(session, kListTop, 18, kListTitle);
  ASSERT_EQ(reached, Reached::kScreen) << screen.dump();
  EXPECT_TRUE(ShowsText(screen, 1, 1, kTitle, kBrightWhite, kBlue));
  // The stop popped the window title; fg pushes and sets it again.
  EXPECT_NE(session.output().find("\x1b[22;0t\x1b]2;mopkit: Enter deletes", stopped_at),
            std::string::npos);
  EXPECT_TRUE(screen.row_text(26).starts_with("Enter deletes the tagged packets for good"))
      << "the status line drawn again";
  EXPECT_TRUE(screen.row_text(27).starts_with("KEEP.QWK · 100 bytes · "))
      << "the packet row drawn again";
  for (int row = 28; row <= kRows; ++row) {
    EXPECT_TRUE(IsBlank(screen, row, 1, 80, kBlack)) << "the shell's words stay";
  }
  EXPECT_EQ(session.modes_now().c_lflag & (ISIG | ICANON | ECHO), 0u) << "keys are cooked again";

  session.press(VTERM_KEY_ENTER);
  EXPECT_TRUE(session.wait_for_text(12, 21, kThanks)) << screen.dump();
  const auto status = session.wait_for_exit();
  ASSERT_TRUE(status) << "still running:\n" << screen.dump();
  EXPECT_EQ(status->shell_status(), 0);
  EXPECT_TRUE(LeftTerminalAsFound(session));
  EXPECT_TRUE(WroteNoStrayControl(session));
  EXPECT_TRUE(dir.holds("KEEP.QWK"));
}

}  // namespace
}  // namespace mopkit::e2e
