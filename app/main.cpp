// The launcher: takes its own options, checks that there is a terminal it can
// draw on and a directory to start in, and runs the program on the emulated
// PC in the terminal.
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "app/deletion_record.h"
#include "app/launcher_options.h"
#include "app/run.h"
#include "app/tour.h"
#include "platform/pc/pc.h"
#include "platform/trash/desktop_trash.h"
#include "platform/terminal/terminal_colours.h"
#include "platform/terminal/terminal_host.h"
#include "platform/terminal/terminal_info.h"
#include "platform/terminal/terminal_modes.h"

namespace {

// Refused to start: the command line or the surroundings will not do.
constexpr int kRefused = 2;
// Stopped by a failure nothing in the program expected.
constexpr int kFailed = 1;
// A terminal of 24 rows shows all of the screen but its last row.
constexpr int kLeastRows = 24;

std::string_view Environment(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string_view{} : std::string_view(value);
}

// Moves a packet into the desktop trash of its file system.
mopkit::dos::RemovalPolicy::MoveAside MoveToDesktopTrash() {
  const auto user = mopkit::trash::TrashUserFromEnvironment();
  return [user](int directory, std::string_view name, const std::filesystem::path& directory_path,
                const struct stat& status) -> std::string {
    if (!user) return "no trash: neither XDG_DATA_HOME nor HOME names a directory";
    const auto result =
        mopkit::trash::MoveToTrash(directory, name, directory_path, status, *user, std::time(nullptr));
    return result.trashed ? std::string() : result.why;
  };
}

int Refuse(const std::string& why) {
  std::cerr << "mopkit: " << why << '\n';
  return kRefused;
}

// A failure nothing in the program expected: the terminal back as it was
// (the cursor below the picture), then one line saying what went wrong.
int Fail(std::string what) {
  mopkit::InstallMachine(nullptr);
  mopkit::RestoreTerminal();
  mopkit::SendClosingText();
  std::replace(what.begin(), what.end(), '\n', ' ');
  std::cerr << "mopkit: " << (what.empty() ? "unexpected failure" : what) << '\n';
  return kFailed;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace mopkit;
  try {
    const std::vector<std::string_view> words(argv + 1, argv + argc);
    const LauncherOptions options = ParseLauncherOptions(words);
    if (!options.error.empty()) return Refuse(options.error + " (see mopkit --help)");
    if (options.help) {
      std::cout << LauncherUsage();
      return 0;
    }
    if (options.version) {
      std::cout << "MOPKIT " MOPKIT_VERSION "\n";
      return 0;
    }
    if (options.directory) {
      if (const std::string why = EnterDirectory(*options.directory); !why.empty()) {
        return Refuse(why);
      }
    }
    if (isatty(STDIN_FILENO) == 0 || isatty(STDOUT_FILENO) == 0) {
      return Refuse("standard input and output must be a terminal");
    }
    const char* term = std::getenv("TERM");
    const TerminalInfo info = QueryTerminal(term, STDOUT_FILENO);
    if (!info.places_cursor || !info.ansi_cursor) {
      return Refuse("the terminal type '" + std::string(term == nullptr ? "" : term) + "' (TERM) " +
                    (info.places_cursor ? "does not place the cursor by ANSI sequences"
                                        : "cannot place the cursor"));
    }
    const auto size = QueryTerminalSize(STDOUT_FILENO);
    if (!size || size->columns < kScreenColumns || size->rows < kLeastRows) {
      return Refuse("the terminal is " + std::to_string(size ? size->columns : 0) + " by " +
                    std::to_string(size ? size->rows : 0) + "; MOPKIT needs at least " +
                    std::to_string(kScreenColumns) + " columns by " + std::to_string(kLeastRows) +
                    " rows");
    }
    std::filesystem::path start_dir;
    if (const std::string why = StartDirectory(start_dir); !why.empty()) return Refuse(why);

    const VideoAdapter adapter =
        WantsMonochrome(info.colours, Environment("NO_COLOR"), options.mono)
            ? VideoAdapter::kMonochrome
            : VideoAdapter::kColour;
    MachineConfig config = MachineConfigFor(options, adapter);
    config.working_dir = start_dir;
    if (config.lpt1) {
      if (const std::string why = OpenPrinterFile(*config.lpt1); !why.empty()) {
        return Refuse(why);
      }
    }

    TerminalHost host(STDIN_FILENO, STDOUT_FILENO, info, *size);
    Pc pc(host, config);
    const bool trash = options.trash || Environment("MOPKIT_TRASH") == "1";
    DeletionRecord record(options.dry_run, trash);
    // A dry run is never silent: its record is all it leaves.
    const bool print_record = !options.quiet || options.dry_run;
    pc.dos().set_removal_policy(
        {.dry_run = options.dry_run,
         .move_aside = trash ? MoveToDesktopTrash() : nullptr,
         .on_removal = [&record, print_record](const dos::Removal& removal) {
           record.add(removal);
           if (print_record) SetClosingText(record.text());
         }});
    InstallMachine(&pc);
    if (options.tour) RunTour();
    RunMopkit();
  } catch (const std::exception& error) {
    return Fail(error.what());
  } catch (...) {
    return Fail("");
  }
  return 0;
}
