/*
 * Follows the printer option from the words on the command line to the emulated machine: the words
 * are parsed, turned into a MachineConfig and given to a TestPc, whose BIOS-style calls then tell
 * whether a printer is there. A screen print shows that output really lands in the named file.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "app/launcher/launcher_options.h"
#include "biosutil/machine_info.h"
#include "platform/core/machine.h"
#include "platform/program/hardware.h"
#include "platform/test_host/test_host.h"
#include "tests/support/temp_dir.h"

namespace mopkit {
namespace {

using test_support::TempDir;

namespace fs = std::filesystem;

// The machine the launcher builds from its options.
MachineConfig ConfigFor(const std::vector<std::string_view>& words) {
  const LauncherOptions options = ParseLauncherOptions(words);
  // An ASSERT cannot be used in a function that returns a value, so a failed parse is recorded and
  // the test goes on.
  EXPECT_TRUE(options.parsed.worked()) << options.parsed.why();
  return MachineConfigFor(options, VideoAdapter::kColour);
}

TEST(PrinterOption, Lpt1FileGivesAReadyPrinterThatPrintsIntoIt) {
  TempDir dir;
  const fs::path file = dir.path() / "printout.txt";
  TestPc pc(ConfigFor({"--lpt1", file.string(), "QWK"}));
  EXPECT_EQ(pc.machine.config().lpt1, file);

  int16_t ready = 0;
  PrinterReady(1, ready);
  EXPECT_EQ(ready, 1);
  int16_t printers = 0, serial = 0, game = 0, coprocessor = 0, diskettes = 0;
  Equipment(printers, serial, game, coprocessor, diskettes);
  EXPECT_EQ(printers, 1);

  PokeByte(kColourVideoSegment, 0, 'M');
  PrintScreen();
  std::ifstream printed(file, std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(printed), std::istreambuf_iterator<char>()};
  // Gives 25 lines, one for each screen row: the first holds the M without trailing blanks, the
  // other 24 are empty.
  EXPECT_EQ(text, "M\n" + std::string(24, '\n'));
}

TEST(PrinterOption, ARelativeFileStaysWhereTheUserNamedIt) {
  const MachineConfig config = ConfigFor({"--lpt1", "out/print.txt", "rep"});
  // The path is made absolute at once, so a later change of directory cannot move the output.
  EXPECT_EQ(config.lpt1, fs::current_path() / "out/print.txt");
  EXPECT_EQ(config.command_tail, " rep");
}

TEST(PrinterOption, WithoutItThereIsNoPrinter) {
  TestPc pc(ConfigFor({"QWK"}));
  int16_t ready = 1;
  PrinterReady(1, ready);
  EXPECT_EQ(ready, 0);
  // Starts at 9, as ready starts at 1, so a call that wrote nothing would fail the test.
  int16_t printers = 9, serial = 0, game = 0, coprocessor = 0, diskettes = 0;
  Equipment(printers, serial, game, coprocessor, diskettes);
  EXPECT_EQ(printers, 0);
}

}  // namespace
}  // namespace mopkit
