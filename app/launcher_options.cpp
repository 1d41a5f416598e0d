#include "app/launcher_options.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <system_error>

#include "platform/core/cp437.h"

namespace mopkit {

namespace {

// The options that switch something on, by long name and short letter
// (none where it has none).
struct Flag {
  std::string_view name;
  char letter;
  bool LauncherOptions::*member;
};
constexpr Flag kFlags[] = {
    {"--mono", 0, &LauncherOptions::mono},         {"--tour", 0, &LauncherOptions::tour},
    {"--dry-run", 'n', &LauncherOptions::dry_run}, {"--quiet", 'q', &LauncherOptions::quiet},
    {"--trash", 0, &LauncherOptions::trash},       {"--help", 'h', &LauncherOptions::help},
    {"--version", 'V', &LauncherOptions::version},
};

// The options that take a value: a file or directory named by the next word
// or after an equals sign (or, for a short letter, the rest of its word).
struct Valued {
  std::string_view name;
  char letter;
  std::optional<std::filesystem::path> LauncherOptions::*member;
  std::string_view needs;
};
constexpr Valued kValued[] = {
    {"--lpt1", 0, &LauncherOptions::lpt1, "--lpt1 needs the name of a file to print to"},
    {"--directory", 'C', &LauncherOptions::directory,
     "--directory (-C) needs the name of a directory"},
};

class Parser {
 public:
  Parser(std::span<const std::string_view> words, LauncherOptions& options)
      : words_(words), options_(options) {}

  void run() {
    bool options_ended = false;
    for (; at_ < words_.size(); ++at_) {
      const std::string_view word = words_[at_];
      if (!options_ended && word == "--") {
        options_ended = true;
      } else if (!options_ended && word.starts_with("--")) {
        take_long(word);
      } else if (!options_ended && word.starts_with('-')) {
        take_letters(word);
      } else {
        // The program's own switches start with '/', as DOS's do.
        options_.command_tail += ' ';
        options_.command_tail += Utf8ToCp437(word);
      }
    }
  }

 private:
  void take_long(std::string_view word) {
    for (const Flag& flag : kFlags) {
      if (word == flag.name) {
        options_.*flag.member = true;
        return;
      }
    }
    for (const Valued& valued : kValued) {
      if (word == valued.name) return take_value(valued, next_word());
      if (word.starts_with(valued.name) && word[valued.name.size()] == '=') {
        return take_value(valued, word.substr(valued.name.size() + 1));
      }
    }
    refuse(word);
  }

  // Short options may run together, as in "-nq"; a letter that takes a
  // value takes the rest of the word, or the next word.
  void take_letters(std::string_view word) {
    if (word.size() == 1) return refuse(word);
    for (size_t i = 1; i < word.size(); ++i) {
      const char letter = word[i];
      if (const Flag* flag = FlagOf(letter)) {
        options_.*flag->member = true;
      } else if (const Valued* valued = ValuedOf(letter)) {
        const std::string_view rest = word.substr(i + 1);
        return take_value(*valued, rest.empty() ? next_word() : rest);
      } else {
        return refuse(std::string("-") + letter);
      }
    }
  }

  std::string_view next_word() { return at_ + 1 < words_.size() ? words_[++at_] : ""; }

  void take_value(const Valued& valued, std::string_view value) {
    if (!value.empty()) {
      options_.*valued.member = std::filesystem::path(value);
    } else if (options_.error.empty()) {
      options_.error = valued.needs;
    }
  }

  // A word like an option that is not the launcher's is most likely a typing
  // error; the first one is named.
  void refuse(std::string_view option) {
    if (options_.error.empty()) options_.error = "unknown option '" + std::string(option) + "'";
  }

  static const Flag* FlagOf(char letter) {
    for (const Flag& flag : kFlags) {
      if (flag.letter != 0 && flag.letter == letter) return &flag;
    }
    return nullptr;
  }
  static const Valued* ValuedOf(char letter) {
    for (const Valued& valued : kValued) {
      if (valued.letter != 0 && valued.letter == letter) return &valued;
    }
    return nullptr;
  }

  std::span<const std::string_view> words_;
  LauncherOptions& options_;
  size_t at_ = 0;
};

}  // namespace

LauncherOptions ParseLauncherOptions(std::span<const std::string_view> words) {
  LauncherOptions options;
  Parser(words, options).run();
  return options;
}

std::string LauncherUsage() {
  return "Usage: mopkit [OPTION]... [--] [QWK|REP]\n"
         "Lists the QWK (or REP) mail packets in the current directory, lets you tag\n"
         "them and deletes the tagged ones. Without QWK or REP it asks which. At the\n"
         "end it prints what became of each tagged packet.\n"
         "\n"
         "  -C, --directory DIR  work in DIR instead of the current directory\n"
         "  -n, --dry-run        check and report every delete, but delete nothing\n"
         "      --trash          move the packets to the desktop trash instead of\n"
         "                       deleting them (the default when MOPKIT_TRASH=1)\n"
         "  -q, --quiet          print no record of what was deleted\n"
         "      --mono           draw the monochrome screen (also when NO_COLOR is set)\n"
         "      --lpt1 FILE      give the machine a printer that appends to FILE\n"
         "      --tour           show every routine of the screen toolkit, one by one,\n"
         "                       instead of the cleanup run (Esc in its menu leaves it)\n"
         "  -h, --help           show this help and end\n"
         "  -V, --version        show the version and end\n"
         "  --                   end the options: every word after it goes to the program\n"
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

std::string EnterDirectory(const std::filesystem::path& dir) {
  if (::chdir(dir.c_str()) != 0)
    return "cannot work in " + dir.string() + ": " + std::strerror(errno);
  return {};
}

std::string StartDirectory(std::filesystem::path& dir) {
  std::error_code error;
  dir = std::filesystem::current_path(error);
  // No path of PATH_MAX bytes or more reaches a file, so nothing below such
  // a directory could be found.
  if (error == std::errc::filename_too_long || (!error && dir.native().size() >= PATH_MAX)) {
    return "the current directory's path is longer than the system's limit of " +
           std::to_string(PATH_MAX - 1) + " bytes";
  }
  if (!error) return {};
  if (error == std::errc::no_such_file_or_directory) {
    return "the current directory no longer exists";
  }
  return "cannot read the current directory: " + error.message();
}

// Leaves working_dir for the caller to fill in.
MachineConfig MachineConfigFor(const LauncherOptions& options, VideoAdapter adapter) {
  MachineConfig config;
  config.adapter = adapter;
  config.command_tail = options.command_tail;
  if (options.lpt1) {
    // The printer file stays where the user named it, wherever DOS goes.
    std::error_code error;
    const auto absolute = std::filesystem::absolute(*options.lpt1, error);
    // absolute() fails when the current directory cannot be read; the path is then kept as it was
    // given.
    config.lpt1 = error ? *options.lpt1 : absolute;
  }
  return config;
}

}  // namespace mopkit
