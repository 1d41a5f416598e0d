// The tour's viewer on files far longer than it shows: a line of 100 MB is
// read to its end without holding it, and a Ctrl+C typed while a still
// larger one is read ends the program at once.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "tests/e2e/screen_expectations.h"
#include "tests/support/pty_session.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tour_screens.h"

namespace mopkit::e2e {
namespace {

using test_support::TempDir;

constexpr std::string_view kFirstCharacters = "The first characters of one long line";

// A file of `size` bytes with no line end: the text, then a hole of NULs,
// which costs no disk.
void MakeSparseLine(const std::filesystem::path& path, uintmax_t size) {
  std::ofstream(path, std::ios::binary) << kFirstCharacters;
  std::filesystem::resize_file(path, size);
}

// Opens the tour's viewer on the file, by hand; returns when Enter started
// the reading.
void StartViewing(PtySession& session, std::string_view name) {
  const TerminalScreen& screen = session.screen();
  ASSERT_TRUE(WaitForMenu(session)) << screen.dump();
  Choose(session, kTextViewer);
  ASSERT_TRUE(WaitForPage(session, "The text viewer")) << screen.dump();
  session.type(name);
  session.press(VTERM_KEY_ENTER);
  ASSERT_TRUE(session.wait_for_text(11, 5, " Manual ")) << screen.dump();
  session.press(VTERM_KEY_ENTER);
}

TEST(LongFile, TheViewerShowsTheStartOfA100MbLineWithoutAnEnd) {
  TempDir dir("lf");
  MakeSparseLine(dir / "ONELINE.TXT", 100'000'000);
  PtySession session(TourIn(dir.path()));
  const TerminalScreen& screen = session.screen();
  StartViewing(session, "ONELINE.TXT");
  ASSERT_TRUE(session.wait_for_text(kViewTop + 1, kViewTextColumn, kFirstCharacters))
      << screen.dump();
  EXPECT_TRUE(ShowsText(screen, kViewTop + 2, 2, "╚", kGrey, kBlue)) << "one row";

  session.press(VTERM_KEY_ESCAPE);
  ASSERT_TRUE(WaitForBackToMenu(session)) << screen.dump();
  EXPECT_TRUE(ShowsText(screen, 8, 3, "count 1, visible 1", kYellow, kBlack));
}

TEST(LongFile, CtrlCWhileALongerOneIsReadEndsAtOnceWithTheTerminalAsFound) {
  TempDir dir("lf");
  // Longer than the test waits for the end: read to its end, it would fail.
  MakeSparseLine(dir / "HUGE.TXT", uintmax_t{64} << 30);
  PtySession session(TourIn(dir.path()));
  const TerminalScreen& screen = session.screen();
  StartViewing(session, "HUGE.TXT");
  session.pump_for(milliseconds(300));

  session.send("\x03");
  const auto status = session.wait_for_exit(milliseconds(3000));
  ASSERT_TRUE(status) << "still reading:\n" << screen.dump();
  EXPECT_EQ(status->shell_status(), 128 + SIGINT);
  EXPECT_TRUE(LeftTerminalAsFound(session));
  EXPECT_TRUE(WroteNoStrayControl(session));
}

}  // namespace
}  // namespace mopkit::e2e
