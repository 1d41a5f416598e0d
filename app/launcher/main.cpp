// The launcher: takes its own options, checks that there is a terminal it can
// draw on and a directory to start in, and runs the program on the emulated
// PC in the terminal.
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/launcher/deletion_record.h"
#include "app/launcher/launch.h"
#include "app/launcher/launcher_checks.h"
#include "app/launcher/launcher_options.h"
#include "platform/core/attempt.h"
#include "platform/pc/pc.h"
#include "platform/terminal/closing_text.h"
#include "platform/terminal/terminal_colours.h"
#include "platform/terminal/terminal_modes.h"

namespace {

using mopkit::Attempt;

std::string_view Environment(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string_view{} : std::string_view(value);
}

int Refuse(const std::string& why) {
  mopkit::SayOnStandardError(why);
  return mopkit::kRefused;
}

// A failure nothing in the program expected: the terminal back as it was
// (the cursor below the picture), then one line saying what went wrong.
int Fail(std::string what) {
  mopkit::InstallMachine(nullptr);
  mopkit::RestoreTerminal();
  mopkit::SendClosingText();
  std::replace(what.begin(), what.end(), '\n', ' ');
  mopkit::SayOnStandardError(what.empty() ? "unexpected failure" : what);
  return mopkit::kFailed;
}

// What --help and --version print, checked to the end as GNU programs check
// theirs: output that could not be written is an error, not a silent 0.
int PrintAndClose(const std::string& text) {
  const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
  if (std::fclose(stdout) != 0 || !written) {
    mopkit::SayOnStandardError(std::string("write error: ") + std::strerror(errno));
    return mopkit::kFailed;
  }
  return 0;
}

// The variables that stand in for options the command line left out.
Attempt ReadVariables(mopkit::LaunchPlan& plan) {
  using mopkit::OptionOrVariable;
  const auto trash = OptionOrVariable(plan.options.trash, Environment("MOPKIT_TRASH"));
  const auto fast = OptionOrVariable(plan.options.fast, Environment("MOPKIT_FAST"));
  for (const auto& [chosen, variable] : {std::pair{trash, "MOPKIT_TRASH"}, {fast, "MOPKIT_FAST"}}) {
    if (!chosen) {
      return Attempt::Failed(std::string(variable) + " is " +
                             mopkit::QuoteHostPath(Environment(variable)) +
                             "; it must be 1, yes, true or on, or 0, no, false, off or empty");
    }
  }
  plan.trash = *trash;
  plan.fast = *fast;
  return Attempt::Worked();
}

// The directory to work in, the terminal, its type and size, the directory
// the program starts in and the printer's file, checked in that order: the
// first that will not do is why the launch is refused.
Attempt CheckSurroundings(mopkit::LaunchPlan& plan) {
  using namespace mopkit;
  const LauncherOptions& options = plan.options;
  if (options.directory) {
    if (Attempt entered = EnterDirectory(*options.directory); !entered.worked()) return entered;
  }
  if (Attempt opened = OpenTerminal(plan.terminal); !opened.worked()) return opened;
  const char* term = std::getenv("TERM");
  plan.info = QueryTerminal(term, plan.terminal.out_fd);
  if (Attempt drawable = CheckTerminalType(term, plan.info); !drawable.worked()) return drawable;
  const auto size = QueryTerminalSize(plan.terminal.out_fd);
  if (Attempt fits = CheckTerminalSize(size); !fits.worked()) return fits;
  plan.size = *size;
  std::filesystem::path start_dir;
  if (Attempt started = StartDirectory(start_dir); !started.worked()) return started;

  const VideoAdapter adapter =
      WantsMonochrome(plan.info.colours, Environment("NO_COLOR"), options.mono)
          ? VideoAdapter::kMonochrome
          : VideoAdapter::kColour;
  plan.config = MachineConfigFor(options, adapter);
  plan.config.working_dir = start_dir;
  if (plan.config.lpt1) return OpenPrinterFile(*plan.config.lpt1);
  return Attempt::Worked();
}

}  // namespace

int main(int argc, char** argv) {
  using namespace mopkit;
  // A record or a help text written to a pipe that was closed is an error
  // that the write reports, not a signal that ends the program.
  std::signal(SIGPIPE, SIG_IGN);
  try {
    LaunchPlan plan;
    const std::vector<std::string_view> words(argv + 1, argv + argc);
    plan.options = ParseLauncherOptions(words, std::getenv("POSIXLY_CORRECT") != nullptr);
    const LauncherOptions& options = plan.options;
    if (!options.parsed.worked()) return Refuse(options.parsed.why() + " (see mopkit --help)");
    if (options.help) return PrintAndClose(LauncherUsage());
    if (options.version) return PrintAndClose(LauncherVersion(MOPKIT_VERSION));
    if (const Attempt read = ReadVariables(plan); !read.worked()) return Refuse(read.why());
    if (const Attempt checked = CheckSurroundings(plan); !checked.worked()) {
      return Refuse(checked.why());
    }
    Launch(plan);
  } catch (const std::exception& error) {
    return Fail(error.what());
  } catch (...) {
    return Fail("");
  }
  return 0;
}
