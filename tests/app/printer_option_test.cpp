/*
 * Follows the --lpt1 option from the launcher's word list to the emulated printer. ConfigFor
 * parses the words and carries just the printer file into a machine configuration; the tests then
 * ask that machine for printer readiness and the equipment count, and print its screen into the
 * file. Without the option the same questions have to be answered with no printer.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "app/launcher_options.h"
#include "biosutil/machine_info.h"
#include "platform/hardware.h"
#include "platform/machine.h"
#include "platform/test_host.h"

namespace mopkit {
namespace {

namespace fs = std::filesystem;

class ScratchDir {
 public:
  ScratchDir() {
    // mkdtemp overwrites the six X's in place, so it needs a modifiable string.
    std::string name = (fs::temp_directory_path() / "mopkit-lpt1-XXXXXX").string();
    path_ = mkdtemp(name.data());
  }
  ~ScratchDir() { fs::remove_all(path_); }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// The machine the launcher builds from its options, as far as the printer goes.
MachineConfig ConfigFor(const std::vector<std::string_view>& words) {
  const LauncherOptions options = ParseLauncherOptions(words);
  EXPECT_EQ(options.error, "");
  MachineConfig config;
  config.lpt1 = options.lpt1;
  return config;
}

TEST(PrinterOption, Lpt1FileGivesAReadyPrinterThatPrintsIntoIt) {
  ScratchDir dir;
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
  // One line per screen row, with the empty rest of the row dropped: M on the first, then 24 bare
  // line ends for rows 2 to 25.
  EXPECT_EQ(text, "M\n" + std::string(24, '\n'));
}

TEST(PrinterOption, WithoutItThereIsNoPrinter) {
  TestPc pc(ConfigFor({"QWK"}));
  // Starts at 1, as printers does at 9, so that a call which leaves its result alone fails.
  int16_t ready = 1;
  PrinterReady(1, ready);
  EXPECT_EQ(ready, 0);
  int16_t printers = 9, serial = 0, game = 0, coprocessor = 0, diskettes = 0;
  Equipment(printers, serial, game, coprocessor, diskettes);
  EXPECT_EQ(printers, 0);
}

}  // namespace
}  // namespace mopkit
