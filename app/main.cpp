// The launcher: takes its own options, checks that there is a terminal it can
// draw on and a directory to start in, and runs the program on the emulated
// PC in the terminal.
#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/deletion_record.h"
#include "app/launcher_options.h"
#include "app/run.h"
#include "app/tour.h"
#include "platform/pc/pc.h"
#include "platform/terminal/closing_text.h"
#include "platform/terminal/packet_panel.h"
#include "platform/terminal/terminal_colours.h"
#include "platform/terminal/terminal_host.h"
#include "platform/terminal/terminal_info.h"
#include "platform/terminal/terminal_modes.h"
#include "platform/trash/desktop_trash.h"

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

// What the run says on standard error after its end, however it ends (see
// ClosingNote): under -q what was kept and what the list could not hold; the
// shared trashes that the moves passed over, each once.
std::string kept_note;
size_t not_listed_note = 0;
std::vector<std::string> passed_over_trashes;

void SetNote() {
  mopkit::SetClosingNote(mopkit::ClosingNote(kept_note, not_listed_note, passed_over_trashes));
}

void NotePassedOverTrash(const std::string& why) {
  if (why.empty()) return;
  passed_over_trashes.push_back(why);
  SetNote();
}

// What the host learns of the listed packets, from the kernel that listed
// them.
class KernelPackets : public mopkit::PacketLookup {
 public:
  KernelPackets(mopkit::Pc& pc, std::function<void(size_t)> on_not_listed)
      : pc_(pc), on_not_listed_(std::move(on_not_listed)) {}

  size_t matched() override { return pc_.dos().kernel().matched_by_last_search(); }
  mopkit::PacketFacts open(const std::string& dos_path) override {
    using Listed = mopkit::dos::ListedFile::State;
    using Shown = mopkit::PacketFacts::State;
    mopkit::dos::ListedFile file = pc_.dos().kernel().open_listed(dos_path);
    mopkit::PacketFacts facts{.name = mopkit::QuoteHostPath(file.host_name),
                              .status = file.status,
                              .fd = std::move(file.fd)};
    switch (file.state) {
      case Listed::kOpened:
        facts.state = Shown::kOpened;
        break;
      case Listed::kChanged:
        facts.state = Shown::kChanged;
        break;
      case Listed::kNotAFile:
        facts.state = Shown::kNotAFile;
        break;
      case Listed::kGone:
        facts.state = Shown::kGone;
        break;
      case Listed::kUnreadable:
        facts.state = Shown::kUnreadable;
        break;
      case Listed::kNotListed:
        facts.state = Shown::kUnknown;
        break;
    }
    return facts;
  }
  std::optional<int64_t> listed_size(const std::string& dos_path) override {
    return pc_.dos().kernel().listed_size(dos_path);
  }
  std::string size_words(int64_t bytes) override { return mopkit::FormatSize(bytes); }
  void not_listed(size_t count) override { on_not_listed_(count); }

 private:
  mopkit::Pc& pc_;
  std::function<void(size_t)> on_not_listed_;
};

// The helper that reads packets, found beside the running program as it is
// installed (and as the build lays it out).
std::string PacketReaderPath() {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return {};
  return (self.parent_path() / MOPKIT_READER_FROM_BINDIR).lexically_normal().native();
}

// Moves a packet into the desktop trash of its file system.
mopkit::dos::RemovalPolicy::MoveAside MoveToDesktopTrash() {
  const auto user = mopkit::trash::TrashUserFromEnvironment();
  return [user](int directory, std::string_view name, const std::filesystem::path& directory_path,
                const struct stat& status) -> std::optional<std::string> {
    if (!user) return "no trash: neither XDG_DATA_HOME nor HOME names a directory";
    const auto result = mopkit::trash::MoveToTrash(directory, name, directory_path, status, *user,
                                                   std::time(nullptr));
    NotePassedOverTrash(result.passed_over);
    if (result.trashed) return std::nullopt;
    return result.why;
  };
}

// One line on standard error, through stdio: the iostreams are never set up,
// which keeps the library's locale machinery out of memory.
void SayOnStandardError(std::string_view what) {
  const std::string line = "mopkit: " + std::string(what) + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
}

int Refuse(const std::string& why) {
  SayOnStandardError(why);
  return kRefused;
}

// A failure nothing in the program expected: the terminal back as it was
// (the cursor below the picture), then one line saying what went wrong.
int Fail(std::string what) {
  mopkit::InstallMachine(nullptr);
  mopkit::RestoreTerminal();
  mopkit::SendClosingText();
  std::replace(what.begin(), what.end(), '\n', ' ');
  SayOnStandardError(what.empty() ? "unexpected failure" : what);
  return kFailed;
}

// What --help and --version print, checked to the end as GNU programs check
// theirs: output that could not be written is an error, not a silent 0.
int PrintAndClose(const std::string& text) {
  const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
  if (std::fclose(stdout) != 0 || !written) {
    SayOnStandardError(std::string("write error: ") + std::strerror(errno));
    return kFailed;
  }
  return 0;
}

// The controlling terminal, which the picture, the keys and the size all
// belong to: drawn on through standard output and read through standard
// input where each is that terminal, otherwise through a descriptor of its
// own, so that the record can go to a file, a pipe or another terminal.
// Standard input is only ever read: a shell may hand it over read-only.
struct Terminal {
  int in_fd = STDIN_FILENO;
  int out_fd = STDOUT_FILENO;
};

// Whether `fd` is the process's controlling terminal: a terminal whose
// session is the process's own. (An fstat of /dev/tty names /dev/tty, not the
// terminal behind it, so the devices cannot be compared.)
bool IsTheControllingTerminal(int fd) {
  const pid_t session = getsid(0);
  return isatty(fd) != 0 && session >= 0 && tcgetsid(fd) == session;
}

std::optional<Terminal> OpenTerminal(std::string& why) {
  const int tty = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (tty < 0) {
    why = std::string(
              "no terminal to draw on: there is no controlling terminal to open as /dev/tty: ") +
          std::strerror(errno);
    return std::nullopt;
  }
  Terminal terminal{tty, tty};
  if (IsTheControllingTerminal(STDIN_FILENO)) terminal.in_fd = STDIN_FILENO;
  if (IsTheControllingTerminal(STDOUT_FILENO)) terminal.out_fd = STDOUT_FILENO;
  if (terminal.in_fd != tty && terminal.out_fd != tty) ::close(tty);
  return terminal;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace mopkit;
  // A record or a help text written to a pipe that was closed is an error
  // that the write reports, not a signal that ends the program.
  std::signal(SIGPIPE, SIG_IGN);
  try {
    const std::vector<std::string_view> words(argv + 1, argv + argc);
    const LauncherOptions options =
        ParseLauncherOptions(words, std::getenv("POSIXLY_CORRECT") != nullptr);
    if (options.error) return Refuse(*options.error + " (see mopkit --help)");
    if (options.help) return PrintAndClose(LauncherUsage());
    if (options.version) return PrintAndClose(LauncherVersion(MOPKIT_VERSION));
    const auto trash = OptionOrVariable(options.trash, Environment("MOPKIT_TRASH"));
    const auto fast = OptionOrVariable(options.fast, Environment("MOPKIT_FAST"));
    for (const auto& [chosen, variable] :
         {std::pair{trash, "MOPKIT_TRASH"}, {fast, "MOPKIT_FAST"}}) {
      if (!chosen) {
        return Refuse(std::string(variable) + " is " + QuoteHostPath(Environment(variable)) +
                      "; it must be 1, yes, true or on, or 0, no, false, off or empty");
      }
    }
    if (options.directory) {
      if (const auto why = EnterDirectory(*options.directory)) {
        return Refuse(*why);
      }
    }
    std::string no_terminal;
    const auto terminal = OpenTerminal(no_terminal);
    if (!terminal) return Refuse(no_terminal);
    const char* term = std::getenv("TERM");
    const TerminalInfo info = QueryTerminal(term, terminal->out_fd);
    if (!info.places_cursor || !info.ansi_cursor) {
      return Refuse("the terminal type " + NamedWord(term == nullptr ? "" : term) + " (TERM) " +
                    (info.places_cursor ? "does not place the cursor by ANSI sequences"
                                        : "cannot place the cursor"));
    }
    const auto size = QueryTerminalSize(terminal->out_fd);
    if (!size || size->columns < kScreenColumns || size->rows < kLeastRows) {
      return Refuse("the terminal is " + std::to_string(size ? size->columns : 0) + " by " +
                    std::to_string(size ? size->rows : 0) + "; MOPKIT needs at least " +
                    std::to_string(kScreenColumns) + " columns by " + std::to_string(kLeastRows) +
                    " rows");
    }
    std::filesystem::path start_dir;
    if (const auto why = StartDirectory(start_dir)) return Refuse(*why);

    const VideoAdapter adapter =
        WantsMonochrome(info.colours, Environment("NO_COLOR"), options.mono)
            ? VideoAdapter::kMonochrome
            : VideoAdapter::kColour;
    MachineConfig config = MachineConfigFor(options, adapter);
    config.working_dir = start_dir;
    if (config.lpt1) {
      if (const auto why = OpenPrinterFile(*config.lpt1)) {
        return Refuse(*why);
      }
    }

    TerminalHost host(terminal->in_fd, terminal->out_fd, info, *size);
    host.set_clock_speed(*fast ? TerminalHost::kFastClockSpeed : 1);
    const std::string mode = StatusModeWords(options, *trash, *fast);
    const std::string directory = options.tour ? "" : QuoteHostPath(start_dir.native());
    host.set_status_line({.mode = mode, .directory = directory});
    // Where no status row fits, the window's title says the same.
    host.set_title("mopkit: " + mode + (directory.empty() ? "" : " · " + directory));
    // The record goes to standard output; the terminal takes it below the
    // picture when standard output is the terminal drawn on.
    if (terminal->out_fd != STDOUT_FILENO) SetClosingOutput(STDOUT_FILENO);
    DeletionRecord record(options.dry_run, *trash, LocaleIsUtf8());
    host.set_end_status([&record](int record_error) {
      if (record_error != 0) {
        SayOnStandardError(std::string("cannot write the record: ") +
                           std::strerror(record_error));
        return kFailed;
      }
      // Something tagged was kept: a script must be able to tell.
      return record.everything_went() ? 0 : kFailed;
    });
    Pc pc(host, config);
    // A dry run is never silent: its record is all it leaves.
    const bool print_record = !options.quiet || options.dry_run;
    // The packets a full list could not hold are named after the record's
    // lines, or on standard error under -q.
    std::string not_listed;
    const auto set_closing_text = [&record, &not_listed, print_record] {
      SetClosingText((print_record ? record.text() : std::string()) + not_listed);
    };
    KernelPackets packets(pc, [&](size_t count) {
      if (options.quiet) {
        not_listed_note = count;
        SetNote();
      } else {
        not_listed = NotListedLine(count);
        set_closing_text();
      }
    });
    host.set_packet_lookup(packets, PacketReaderPath());
    pc.dos().set_removal_policy(
        {.dry_run = options.dry_run,
         .move_aside = *trash ? MoveToDesktopTrash() : nullptr,
         .on_removal = [&record, &set_closing_text, print_record](const dos::Removal& removal) {
           record.add(removal);
           set_closing_text();
           // Under -q what was kept is still said, on standard error.
           if (!print_record) {
             kept_note = record.kept_lines();
             SetNote();
           }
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
