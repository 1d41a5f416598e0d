// The tour's print of the screen to an --lpt1 file that cannot take it.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/e2e/screen_expectations.h"
#include "tests/support/pty_session.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tour_screens.h"

namespace mopkit::e2e {
namespace {

constexpr TourEntry kPrintingTheScreen = static_cast<TourEntry>(6);

TEST(Printer, APrintToAFullDeviceIsReportedAsTheIoErrorItIs) {
  // Each write to /dev/full fails for want of space. A system without that device cannot stage the
  // failure, so the test is skipped there.
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  test_support::TempDir dir("pr");
  Launch launch = TourIn(dir.path());
  // The assignment replaces the whole argument list, so --tour has to be named here as well.
  launch.args = {"--lpt1", "/dev/full", "--tour"};
  PtySession session(launch);
  const TerminalScreen& screen = session.screen();
  ASSERT_TRUE(WaitForMenu(session)) << screen.dump();
  Choose(session, kPrintingTheScreen);
  ASSERT_TRUE(WaitForBackToMenu(session)) << screen.dump();
  // The same status call gives 0000h before the print and 0800h after it, so the error comes from
  // the print itself.
  EXPECT_TRUE(ShowsText(screen, 5, 3, "PrinterStatus(1) gives 0000h", kGrey, kBlack));
  EXPECT_TRUE(ShowsText(screen, 8, 3,
                        "Not printed: PrinterStatus(1) now gives 0800h, an I/O error.", kYellow,
                        kBlack))
      << screen.dump();
}

}  // namespace
}  // namespace mopkit::e2e
