#include "app/launcher_options.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "platform/core/cp437.h"

namespace mopkit {

namespace {

constexpr std::string_view kLpt1 = "--lpt1";

bool* FlagFor(std::string_view word, LauncherOptions& options) {
  if (word == "--mono") return &options.mono;
  if (word == "--tour") return &options.tour;
  if (word == "--help" || word == "-h") return &options.help;
  if (word == "--version" || word == "-V") return &options.version;
  return nullptr;
}

}  // namespace

LauncherOptions ParseLauncherOptions(std::span<const std::string_view> words) {
  LauncherOptions options;
  bool options_ended = false;
  for (size_t at = 0; at < words.size(); ++at) {
    const std::string_view word = words[at];
    if (!options_ended) {
      if (word == "--") {
        options_ended = true;
        continue;
      }
      if (bool* flag = FlagFor(word, options); flag != nullptr) {
        *flag = true;
        continue;
      }
      if (word == kLpt1 || word.starts_with("--lpt1=")) {
        std::string_view file;
        if (word == kLpt1) {
          if (at + 1 < words.size()) file = words[++at];
        } else {
          file = word.substr(kLpt1.size() + 1);
        }
        if (!file.empty()) {
          options.lpt1 = std::filesystem::path(file);
        } else if (options.error.empty()) {
          options.error = "--lpt1 needs the name of a file to print to";
        }
        continue;
      }
      // The program's own switches start with '/', as DOS's do; a word like
      // an option that is not the launcher's is most likely a typing error.
      if (word.starts_with('-')) {
        if (options.error.empty()) options.error = "unknown option '" + std::string(word) + "'";
        continue;
      }
    }
    options.command_tail += ' ';
    options.command_tail += Utf8ToCp437(word);
  }
  return options;
}

std::string LauncherUsage() {
  return "Usage: mopkit [--mono] [--lpt1 FILE] [--tour] [-h|--help] [-V|--version] [--] [QWK|REP]\n"
         "Lists the QWK (or REP) mail packets in the current directory, lets you tag\n"
         "them and deletes the tagged ones. Without QWK or REP it asks which.\n"
         "\n"
         "  --mono        draw the monochrome screen (also when NO_COLOR is set)\n"
         "  --lpt1 FILE   give the machine a printer that appends to FILE\n"
         "  --tour        show every routine of the screen toolkit, one by one, instead\n"
         "                of the cleanup run (Esc in its menu leaves it)\n"
         "  -h, --help    show this help and end\n"
         "  -V, --version show the version and end\n"
         "  --            end the options: every word after it goes to the program\n"
         "\n"
         "Words starting with / are passed to the program as its switches. It needs a\n"
         "terminal of at least 80 columns by 24 rows that can place the cursor.\n";
}

std::string OpenPrinterFile(const std::filesystem::path& file) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return "cannot print to " + file.string() + ": " + std::strerror(errno);
  ::close(fd);
  return {};
}

std::string StartDirectory(std::filesystem::path& dir) {
  std::error_code error;
  dir = std::filesystem::current_path(error);
  if (!error) return {};
  if (error == std::errc::no_such_file_or_directory) {
    return "the current directory no longer exists";
  }
  return "cannot read the current directory: " + error.message();
}

MachineConfig MachineConfigFor(const LauncherOptions& options, VideoAdapter adapter) {
  MachineConfig config;
  config.adapter = adapter;
  config.command_tail = options.command_tail;
  if (options.lpt1) {
    // The printer file stays where the user named it, wherever DOS goes.
    std::error_code error;
    const auto absolute = std::filesystem::absolute(*options.lpt1, error);
    config.lpt1 = error ? *options.lpt1 : absolute;
  }
  return config;
}

}  // namespace mopkit
