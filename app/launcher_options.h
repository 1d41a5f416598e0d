#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/core/machine.h"

namespace mopkit {

// What the launcher takes from its command line. Its own options never reach
// the DOS program; every other word goes into the program's command-line tail.
struct LauncherOptions {
  bool mono = false;
  // Show the screen toolkit's routines instead of the cleanup run.
  bool tour = false;
  // Check and report every delete, but remove nothing.
  bool dry_run = false;
  // Leave out the record of what was deleted (a dry run's is kept).
  bool quiet = false;
  // Move packets to the desktop trash instead of deleting them.
  bool trash = false;
  bool help = false;
  bool version = false;
  std::optional<std::filesystem::path> lpt1;
  // Where to change to before the machine starts.
  std::optional<std::filesystem::path> directory;
  // As DOS keeps it: a blank, then the words joined by blanks, in code page
  // 437; empty when there are no words.
  std::string command_tail;
  // Why the words cannot be used; empty when they can.
  std::string error;
};

// `words` are the arguments after the program's name. Before "--", a word
// starting with '-' must be one of the launcher's options (short ones may
// run together: "-nq"); "--" ends the options, and the words after it all go
// into the tail.
LauncherOptions ParseLauncherOptions(std::span<const std::string_view> words);

// Opens the printer's file for appending, creating it when missing, as the
// printer will, so that a file it cannot print to is refused at the start.
// Returns why it cannot be opened; empty when it can.
std::string OpenPrinterFile(const std::filesystem::path& file);

// Makes `dir` the working directory. Returns why it cannot be (it does not
// exist, it is no directory); empty when it is.
std::string EnterDirectory(const std::filesystem::path& dir);

// Reads the directory the program starts in into `dir`. Returns why it
// cannot be used (it was removed, say); empty when it can.
std::string StartDirectory(std::filesystem::path& dir);

// The machine the options ask for, on the given video adapter.
MachineConfig MachineConfigFor(const LauncherOptions& options, VideoAdapter adapter);

// The short usage that --help prints.
std::string LauncherUsage();

}  // namespace mopkit
