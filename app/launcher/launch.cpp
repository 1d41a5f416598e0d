#include "app/launcher/launch.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/launcher/deletion_record.h"
#include "app/run.h"
#include "app/tour.h"
#include "platform/pc/pc.h"
#include "platform/terminal/closing_text.h"
#include "platform/terminal/packet_panel.h"
#include "platform/terminal/terminal_host.h"
#include "platform/trash/desktop_trash.h"

namespace mopkit {

namespace {

// What the run says on standard error after its end, however it ends (see
// ClosingNote): under -q what was kept and what the list could not hold; the
// shared trashes that the moves passed over, each once.
std::string kept_note;
size_t not_listed_note = 0;
std::vector<std::string> passed_over_trashes;

void SetNote() { SetClosingNote(ClosingNote(kept_note, not_listed_note, passed_over_trashes)); }

void NotePassedOverTrash(const std::string& why) {
  if (why.empty()) return;
  passed_over_trashes.push_back(why);
  SetNote();
}

// What the host learns of the listed packets, from the kernel that listed
// them.
class KernelPackets : public PacketLookup {
 public:
  KernelPackets(Pc& pc, std::function<void(size_t)> on_not_listed)
      : pc_(pc), on_not_listed_(std::move(on_not_listed)) {}

  size_t matched() override { return pc_.dos().kernel().matched_by_last_search(); }
  PacketFacts open(const std::string& dos_path) override {
    using Listed = dos::ListedFile::State;
    using Shown = PacketFacts::State;
    dos::ListedFile file = pc_.dos().kernel().open_listed(dos_path);
    PacketFacts facts{
        .name = QuoteHostPath(file.host_name), .status = file.status, .fd = std::move(file.fd)};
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
  std::string size_words(int64_t bytes) override { return FormatSize(bytes); }
  void not_listed(size_t count) override { on_not_listed_(count); }

 private:
  Pc& pc_;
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
dos::RemovalPolicy::MoveAside MoveToDesktopTrash() {
  const auto user = trash::TrashUserFromEnvironment();
  return [user](int directory, std::string_view name, const std::filesystem::path& directory_path,
                const struct stat& status) {
    if (!user) return Attempt::Failed("no trash: neither XDG_DATA_HOME nor HOME names a directory");
    auto result =
        trash::MoveToTrash(directory, name, directory_path, status, *user, std::time(nullptr));
    NotePassedOverTrash(result.passed_over);
    return std::move(result.moved);
  };
}

}  // namespace

void SayOnStandardError(std::string_view what) {
  const std::string line = "mopkit: " + std::string(what) + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
}

void Launch(const LaunchPlan& plan) {
  const LauncherOptions& options = plan.options;
  TerminalHost host(plan.terminal.in_fd, plan.terminal.out_fd, plan.info, plan.size);
  host.set_clock_speed(plan.fast ? TerminalHost::kFastClockSpeed : 1);
  const std::string mode = StatusModeWords(options, plan.trash, plan.fast);
  const std::string directory = options.tour ? "" : QuoteHostPath(plan.config.working_dir.native());
  host.set_status_line({.mode = mode, .directory = directory});
  // Where no status row fits, the window's title says the same.
  host.set_title("mopkit: " + mode + (directory.empty() ? "" : " · " + directory));
  // The record goes to standard output; the terminal takes it below the
  // picture when standard output is the terminal drawn on.
  if (plan.terminal.out_fd != STDOUT_FILENO) SetClosingOutput(STDOUT_FILENO);
  DeletionRecord record(options.dry_run, plan.trash, LocaleIsUtf8());
  host.set_end_status([&record](int record_error) {
    if (record_error != 0) {
      SayOnStandardError(std::string("cannot write the record: ") + std::strerror(record_error));
      return kFailed;
    }
    // Something tagged was kept: a script must be able to tell.
    return record.everything_went() ? 0 : kFailed;
  });
  Pc pc(host, plan.config);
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
       .move_aside = plan.trash ? MoveToDesktopTrash() : nullptr,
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
}

}  // namespace mopkit
