#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/machine.h"

namespace mopkit {

// What the launcher takes from its command line. Its own options never reach
// the DOS program; every other word goes into the program's command-line tail.
struct LauncherOptions {
  bool mono = false;
  bool help = false;
  bool version = false;
  std::optional<std::filesystem::path> lpt1;
  // As DOS keeps it: a blank, then the words joined by blanks, in code page
  // 437; empty when there are no words.
  std::string command_tail;
  // Why the words cannot be used; empty when they can.
  std::string error;
};

// `words` are the arguments after the program's name. "--" ends the
// options: the words after it all go into the tail.
LauncherOptions ParseLauncherOptions(std::span<const std::string_view> words);

// The machine the options ask for, on the given video adapter.
MachineConfig MachineConfigFor(const LauncherOptions& options, VideoAdapter adapter);

// The short usage that --help prints.
std::string LauncherUsage();

}  // namespace mopkit
