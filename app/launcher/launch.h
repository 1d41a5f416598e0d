#pragma once

#include <string_view>

#include "app/launcher/launcher_checks.h"
#include "app/launcher/launcher_options.h"
#include "platform/core/machine.h"
#include "platform/terminal/terminal_info.h"

namespace mopkit {

// The launcher's exit statuses besides 0.
// Refused to start: the command line or the surroundings will not do.
inline constexpr int kRefused = 2;
// Stopped by a failure nothing in the program expected, or something tagged
// was kept.
inline constexpr int kFailed = 1;

// One line on standard error, "mopkit: " first, through stdio: the iostreams
// are never set up, which keeps the library's locale machinery out of memory.
void SayOnStandardError(std::string_view what);

// What the run is to be, as the options and the checks of the surroundings
// settled it.
struct LaunchPlan {
  LauncherOptions options;
  // The options' or the variables' yes or no.
  bool trash = false;
  bool fast = false;
  Terminal terminal;
  TerminalInfo info;
  TerminalSize size;
  // The machine, with the directory it starts in and its printer's file.
  MachineConfig config;
};

// Runs the program on the emulated PC in the terminal, with the record of
// what it deleted going to standard output at its end.
void Launch(const LaunchPlan& plan);

}  // namespace mopkit
