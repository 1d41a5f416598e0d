#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/core/attempt.h"
#include "platform/core/machine.h"

namespace mopkit {

// What the launcher takes from its command line. Its own options never reach
// the DOS program; of the other words, the packet kind goes into the
// program's command-line tail and a directory is worked in, as with -C.
struct LauncherOptions {
  bool mono = false;
  // Show the screen toolkit's routines instead of the cleanup run.
  bool tour = false;
  // Check and report every delete, but remove nothing.
  bool dry_run = false;
  // Leave out the record of what was deleted (a dry run's is kept).
  bool quiet = false;
  // --trash or --no-trash, the last one given; none leaves it to MOPKIT_TRASH.
  std::optional<bool> trash;
  // --fast or --no-fast, the last one given: the emulated clock runs ten
  // times faster; none leaves it to MOPKIT_FAST.
  std::optional<bool> fast;
  bool help = false;
  bool version = false;
  std::optional<std::filesystem::path> lpt1;
  // Where to change to before the machine starts: -C's (the last one) or
  // the directory operand.
  std::optional<std::filesystem::path> directory;
  // As DOS keeps it: a blank, then the packet kind as it was typed; empty
  // when none was given.
  std::string command_tail;
  // Whether the words can be used, and why not.
  Attempt parsed = Attempt::Worked();
};

// An outside word as the launcher's messages name it: in single quotes, or
// in the record's quoting where it holds what single quotes cannot show, so
// that no byte of it reaches the terminal raw.
std::string NamedWord(std::string_view word);

// Whether `word` names a directory, as the working directory sees it.
bool NamesADirectory(std::string_view word);

// `words` are the arguments after the program's name, read as GNU programs
// read theirs: a long option may be shortened to any unambiguous beginning,
// short ones may run together ("-nq"), options may follow other words unless
// `posixly_correct` (POSIXLY_CORRECT is set), and "--" ends the options. The
// other words, the operands, may be the packet kind (QWK or REP in any case)
// and a directory (a word with a '/', or one that `is_directory` says names
// one; a kind word is the kind even so), in either order; any other word,
// a second kind or directory, or a directory beside -C is refused.
LauncherOptions ParseLauncherOptions(
    std::span<const std::string_view> words, bool posixly_correct = false,
    const std::function<bool(std::string_view)>& is_directory = NamesADirectory);

// An option's yes or no where one was given, else the environment
// variable's (ReadBoolean); none when the variable holds anything else.
std::optional<bool> OptionOrVariable(std::optional<bool> option, std::string_view variable);

// A yes/no environment variable's value: 1, yes, true, on (any case) for
// yes; 0, no, false, off or empty for no; none for anything else.
std::optional<bool> ReadBoolean(std::string_view value);

// The machine the options ask for, on the given video adapter.
MachineConfig MachineConfigFor(const LauncherOptions& options, VideoAdapter adapter);

// What the run will do, in plain words, for the line below the screen:
// `trash` and `fast` as the options and MOPKIT_TRASH and MOPKIT_FAST settle
// them.
std::string StatusModeWords(const LauncherOptions& options, bool trash, bool fast);

// The short usage that --help prints.
std::string LauncherUsage();

// What --version prints.
std::string LauncherVersion(std::string_view version);

}  // namespace mopkit
