#include "app/launcher_options.h"

#include <system_error>

#include "platform/cp437.h"

namespace mopkit {

namespace {

constexpr std::string_view kLpt1 = "--lpt1";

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
      if (word == "--mono" || word == "--help" || word == "--version") {
        bool& flag = word == "--mono"   ? options.mono
                     : word == "--help" ? options.help
                                        : options.version;
        flag = true;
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
    }
    options.command_tail += ' ';
    options.command_tail += Utf8ToCp437(word);
  }
  return options;
}

std::string LauncherUsage() {
  return "Usage: mopkit [--mono] [--lpt1 FILE] [--help] [--version] [QWK|REP]\n"
         "Lists the QWK (or REP) mail packets in the current directory, lets you tag\n"
         "them and deletes the tagged ones. Without QWK or REP it asks which.\n"
         "\n"
         "  --mono        draw the monochrome screen (also when NO_COLOR is set)\n"
         "  --lpt1 FILE   give the machine a printer that appends to FILE\n"
         "  --help        show this help and end\n"
         "  --version     show the version and end\n";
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
