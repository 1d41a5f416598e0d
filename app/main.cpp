// The launcher: takes its own options, checks that there is a terminal big
// enough, and runs the program on the emulated PC in it.
#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <string_view>
#include <vector>

#include "app/launcher_options.h"
#include "app/run.h"
#include "platform/machine.h"
#include "platform/terminal/terminal_colours.h"
#include "platform/terminal/terminal_host.h"
#include "platform/terminal/terminal_info.h"

namespace {

constexpr int kRefused = 2;

std::string_view Environment(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string_view{} : std::string_view(value);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace mopkit;
  const std::vector<std::string_view> words(argv + 1, argv + argc);
  const LauncherOptions options = ParseLauncherOptions(words);
  if (options.help) {
    std::cout << LauncherUsage();
    return 0;
  }
  if (options.version) {
    std::cout << "MOPKIT 1.0\n";
    return 0;
  }
  if (!options.error.empty()) {
    std::cerr << "mopkit: " << options.error << " (see mopkit --help)\n";
    return kRefused;
  }
  if (isatty(STDIN_FILENO) == 0 || isatty(STDOUT_FILENO) == 0) {
    std::cerr << "mopkit: standard input and output must be a terminal\n";
    return kRefused;
  }
  const auto size = QueryTerminalSize(STDOUT_FILENO);
  if (!size || size->columns < kScreenColumns || size->rows < kScreenRows) {
    std::cerr << "mopkit: the terminal is " << (size ? size->columns : 0) << " by "
              << (size ? size->rows : 0) << "; MOPKIT needs at least " << kScreenColumns
              << " columns by " << kScreenRows << " rows\n";
    return kRefused;
  }

  const TerminalInfo info = QueryTerminal(std::getenv("TERM"), STDOUT_FILENO);
  const VideoAdapter adapter = WantsMonochrome(info.colours, Environment("NO_COLOR"), options.mono)
                                   ? VideoAdapter::Monochrome
                                   : VideoAdapter::Colour;
  TerminalHost host(STDIN_FILENO, STDOUT_FILENO, info, *size);
  Machine machine(host, MachineConfigFor(options, adapter));
  InstallMachine(&machine);
  RunMopkit();
}
