// The real program in a pseudo-terminal: banner, farewell and the end.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/screen_expectations.h"
#include "tests/support/program_screens.h"
#include "tests/support/pty_session.h"

namespace mopkit::e2e {
namespace {

struct TerminalCase {
  const char* name;
  const char* term;
  int rows;
  int columns;
};

// GoogleTest finds this by argument-dependent lookup; without it a failing parameter would print
// as raw bytes.
void PrintTo(const TerminalCase& c, std::ostream* out) { *out << c.name; }

class StartAndEnd : public testing::TestWithParam<TerminalCase> {};

// The banner's own fourth line is free wording; it must be one centred
// message inside the frame.
void ExpectCentredNotice(const TerminalScreen& screen, int row) {
  // The columns inside the frame's sides at 10 and 70. Both ends close in over spaces; on an empty
  // row first reaches 70, past last, and the assertion stops there.
  int first = 11;
  int last = 69;
  while (first <= last && screen.cell(row, first).ch == U' ') ++first;
  while (last >= first && screen.cell(row, last).ch == U' ') --last;
  ASSERT_LE(first, last) << "row " << row << " is empty";
  const std::string notice = screen.text(row, first, last - first + 1);
  // The span must start where its own length puts it: 20 code points belong at column 30, so 31 to
  // 50 fails. The text was read from the screen, so the next check adds only the colours.
  EXPECT_EQ(first, CentredColumn(notice)) << notice;
  EXPECT_TRUE(ShowsText(screen, row, first, notice, kBrightWhite, kBlack));
}

TEST_P(StartAndEnd, BannerThenFarewellThenABlankScreen) {
  const TerminalCase& terminal = GetParam();
  PacketDir dir;
  dir.add({.name = "KEEP.QWK", .size = 100});
  Launch launch = LaunchIn(dir, {"QWK"});
  launch.term = terminal.term;
  launch.rows = terminal.rows;
  launch.columns = terminal.columns;
  // The Enter below is typed while the banner's real pause lasts.
  launch.fast_clock = false;
  PtySession session(launch);
  const TerminalScreen& screen = session.screen();

  ASSERT_TRUE(WaitForBanner(session)) << screen.dump();
  EXPECT_TRUE(ShowsText(screen, 1, 1, kTitle, kBrightWhite, kBlue));
  EXPECT_TRUE(IsBlank(screen, 1, 13, terminal.columns, kBlack));
  EXPECT_TRUE(HasDoubleFrame(screen, 8, 10, 14, 70, 10));
  EXPECT_TRUE(ShowsText(screen, 9, 29, kPresents, kBrightWhite, kBlack));
  EXPECT_TRUE(ShowsText(screen, 11, 20, kManager, kBrightWhite, kBlack));
  EXPECT_TRUE(ShowsText(screen, 12, 16, kReaders, kBrightWhite, kBlack));
  ExpectCentredNotice(screen, 13);
  // The gaps beside the text: kPresents starts at 29 and kReaders must end by 63, so stray
  // characters between them and the frame's sides show up.
  EXPECT_TRUE(IsBlank(screen, 9, 11, 28, kBlack));
  EXPECT_TRUE(IsBlank(screen, 12, 64, 69, kBlack));
  for (int row = 2; row <= terminal.rows; ++row) {
    // On the frame's rows only the margins outside columns 10 to 70 are blank. Row 26 is reached
    // only in the 30-row case.
    if (row >= 8 && row <= 14) {
      EXPECT_TRUE(IsBlank(screen, row, 1, 9, kBlack));
      EXPECT_TRUE(IsBlank(screen, row, 71, terminal.columns, kBlack));
    } else if (row == 26) {
      // The host's own line below the picture.
      EXPECT_TRUE(screen.row_text(row).starts_with("Enter deletes")) << screen.row_text(row);
    } else {
      EXPECT_TRUE(IsBlank(screen, row, 1, terminal.columns, kBlack));
    }
  }

  // Typed ahead: the list takes it, so the run goes on with nothing tagged.
  session.press(VTERM_KEY_ENTER);
  ASSERT_TRUE(session.wait_for_text(12, 21, kThanks)) << screen.dump();
  // The wait above is met by the farewell alone, so output is left to settle before the other rows
  // are judged.
  session.settle();
  EXPECT_TRUE(ShowsText(screen, 1, 1, kTitle, kBrightWhite, kBlue));
  EXPECT_TRUE(ShowsText(screen, 12, 21, kThanks, kBrightWhite, kBlack));
  for (int row = 2; row <= 25; ++row) {
    if (row != 12) {
      EXPECT_TRUE(IsBlank(screen, row, 1, 80, kBlack));
    }
  }

  const auto status = session.wait_for_exit();
  ASSERT_TRUE(status) << "still running:\n" << screen.dump();
  EXPECT_TRUE(status->exited);
  EXPECT_EQ(status->code, 0);
  // The blank screen is left in the terminal's own colours, so a light
  // theme shows no black block after the end.
  for (int row = 1; row <= 25; ++row) {
    // IsBlank compares colour numbers, so explicitly set black would pass it; the default_colours
    // flag tells the two apart. ASSERT stops at the first bad cell instead of reporting up to
    // 2000.
    EXPECT_TRUE(IsBlank(screen, row, 1, 80, kBlack));
    for (int column = 1; column <= 80; ++column) {
      ASSERT_TRUE(screen.cell(row, column).default_colours)
          << "row " << row << " column " << column;
    }
  }
  EXPECT_EQ(screen.cursor(), (CursorPosition{1, 1}));
  EXPECT_TRUE(LeftTerminalAsFound(session));
  EXPECT_TRUE(WroteNoStrayControl(session));
  EXPECT_TRUE(dir.holds("KEEP.QWK"));
}

// The first three cases share one size. The last, 30 by 100, brings in row 26 and columns 81 to
// 100, while the picture must stay centred for 80.
INSTANTIATE_TEST_SUITE_P(Terminals, StartAndEnd,
                         testing::Values(TerminalCase{"xterm", "xterm-256color", 25, 80},
                                         TerminalCase{"linux_console", "linux", 25, 80},
                                         TerminalCase{"screen", "screen", 25, 80},
                                         TerminalCase{"larger_xterm", "xterm-256color", 30, 100}),
                         [](const testing::TestParamInfo<TerminalCase>& case_info) {
                           return std::string(case_info.param.name);
                         });

TEST(TypeAhead, KeyPressedDuringTheBannerReachesThePrompt) {
  PacketDir dir;
  dir.add({.name = "ONE.QWK"});
  dir.add({.name = "TWO.REP"});
  Launch launch = LaunchIn(dir, {});
  launch.fast_clock = false;  // the key must come while the banner's real pause lasts
  // Declared after dir, so it is destroyed first and dir outlives the session.
  PtySession session(launch);
  const TerminalScreen& screen = session.screen();
  ASSERT_TRUE(WaitForBanner(session)) << screen.dump();
  // Sent before the prompt is up; no other arrow key follows, so the highlight found on REP below
  // must come from this one.
  session.press(VTERM_KEY_RIGHT);

  const Reached reached = WaitForScreen(session, 10, 30, kPrompt);
  ASSERT_EQ(reached, Reached::kScreen) << screen.dump();
  EXPECT_TRUE(ShowsText(screen, 13, 34, " QWK ", kBrightWhite, kBlack));
  EXPECT_TRUE(ShowsText(screen, 13, 41, " REP ", kBlack, kGrey));

  session.press(VTERM_KEY_ENTER);
  // Enter takes the highlighted REP, so the searching line must be the one for it. That line is
  // built from dir, so its column is computed, not fixed.
  const std::string searching = SearchingLine(dir, "REP");
  EXPECT_TRUE(session.wait_for_text(11, CentredColumn(searching), searching)) << screen.dump();
}

}  // namespace
}  // namespace mopkit::e2e
