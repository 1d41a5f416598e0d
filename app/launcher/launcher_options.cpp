/*
 * Turns the command line into a LauncherOptions by way of getopt_long, and words the help, the
 * version, the status line and the refusals. Parser sends each code the C library returns to take,
 * which sets a field or stores an operand; the operands are sorted only after the last option, so
 * that a directory among them can be held against -C wherever either stood. A refusal does not
 * stop the parse: the first is kept in parsed and later ones are dropped. getopt_long keeps its
 * place in global variables, so two parses must not overlap.
 */
#include "app/launcher/launcher_options.h"

#include <getopt.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <system_error>
#include <utility>
#include <vector>

#include "app/launcher/deletion_record.h"
#include "platform/core/cp437.h"

namespace mopkit {

namespace {

// Codes of the long options without a letter; above any character.
enum : int {
  kNonOption = 1,  // getopt_long's code for a word that is no option
  kMono = 256,
  kTour,
  kTrash,
  kNoTrash,
  kFast,
  kNoFast,
  kLpt1,
};

// The null third field makes getopt_long return the fourth as its code, so --quiet and -q reach
// the same case in take. The row of nulls ends the table, both for the C library and for the loop
// in RefusalOfLong.
constexpr option kLongOptions[] = {
    {"mono", no_argument, nullptr, kMono},
    {"tour", no_argument, nullptr, kTour},
    {"dry-run", no_argument, nullptr, 'n'},
    {"quiet", no_argument, nullptr, 'q'},
    {"trash", no_argument, nullptr, kTrash},
    {"no-trash", no_argument, nullptr, kNoTrash},
    {"fast", no_argument, nullptr, kFast},
    {"no-fast", no_argument, nullptr, kNoFast},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},
    {"lpt1", required_argument, nullptr, kLpt1},
    {"directory", required_argument, nullptr, 'C'},
    {nullptr, 0, nullptr, 0},
};

// '-': the words that are not options come back in their places, so the tail
// keeps its order; '+': the options end at the first of them. ':' after
// either: a missing value is told apart from an unknown option.
constexpr const char* kInOrder = "-:nqhVC:";
// The letters must stay the same in both strings; only C takes a value.
constexpr const char* kPosixOrder = "+:nqhVC:";

bool IsKindWord(std::string_view word) {
  const std::string upper = UpperAscii(word);
  return upper == "QWK" || upper == "REP";
}

// What a refused long option `word` ("--name" or "--name=value") was, in
// the words GNU programs use: a known one given a value it does not take, a
// beginning of several options, or no option of ours at all.
std::string RefusalOfLong(std::string_view word) {
  const size_t equals = word.find('=');
  // For "--fast=1" equals is 6, and the four characters from 2 on give "fast". Without a '=' the
  // count is huge and substr stops at the end of the word.
  const std::string_view name = word.substr(2, equals - 2);
  std::vector<std::string_view> candidates;
  for (const option& known : kLongOptions) {
    if (known.name == nullptr) break;
    const std::string_view known_name = known.name;
    if (known_name == name) {
      // An exact name throws out any longer names collected so far, so it cannot be called
      // ambiguous.
      candidates = {known_name};
      break;
    }
    // An empty name begins every option; skipping it makes "--=x" an unknown option instead of a
    // list of the whole table.
    if (!name.empty() && known_name.starts_with(name)) candidates.push_back(known_name);
  }
  // "--fa=1" ends here and is reported under its full name, '--fast'. Options that do take a value
  // are not refused for having one, so they do not reach this point.
  if (candidates.size() == 1 && equals != std::string_view::npos) {
    return "option '--" + std::string(candidates.front()) + "' doesn't allow an argument";
  }
  // "--no" fits two names and lists '--no-trash' '--no-fast', in the order of the table.
  if (candidates.size() > 1) {
    std::string listed;
    for (const std::string_view candidate : candidates)
      listed += " '--" + std::string(candidate) + "'";
    return "option " + NamedWord("--" + std::string(name)) +
           " is ambiguous; possibilities:" + listed;
  }
  return "unknown option " + NamedWord(word);
}

// The code is either optopt, when the value is missing, or the option's own code, when the value
// is empty. A further option with a value needs its own branch here, or it would be described as
// --directory.
std::string_view NeedsValue(int code) {
  return code == kLpt1 ? "--lpt1 needs the name of a file to print to"
                       : "--directory (-C) needs the name of a directory";
}

// Serves one parse. It holds references to the options and to the directory test, so both must
// outlive it.
class Parser {
 public:
  Parser(LauncherOptions& options, const std::function<bool(std::string_view)>& is_directory)
      : options_(options), is_directory_(is_directory) {}

  void run(std::span<const std::string_view> words, bool posixly_correct) {
    std::vector<std::string> storage{"mopkit"};
    storage.insert(storage.end(), words.begin(), words.end());
    std::vector<char*> argv;
    // Pointers are taken only once storage is complete: growing it afterwards could move the
    // strings and leave argv dangling.
    for (std::string& word : storage) argv.push_back(word.data());
    argv.push_back(nullptr);
    const int argc = static_cast<int>(storage.size());

    opterr = 0;  // the launcher says what is wrong, in its own words
    optind = 0;  // 0, not 1: the C library starts its scan afresh
    const char* letters = posixly_correct ? kPosixOrder : kInOrder;
    while (true) {
      // The word that getopt_long reads next, for the messages.
      const int next = std::max(optind, 1);
      // optind moves on only when a word is used up, so in a bundle such as -nq both letters see
      // the same word.
      const std::string_view word = next < argc ? argv[static_cast<size_t>(next)] : "";
      const int code = getopt_long(argc, argv.data(), letters, kLongOptions, nullptr);
      if (code == -1) break;
      take(code, word);
    }
    // What remains stood after "--" or, in the POSIX order, began at the first word that is no
    // option. It goes behind the operands that take has already stored.
    for (int at = optind; at < argc; ++at) {
      const std::string_view rest = argv[static_cast<size_t>(at)];
      // Where the options ended at a word, not at "--", a lone dash stands
      // where an option could.
      if (at == optind && rest == "-" &&
          std::string_view(argv[static_cast<size_t>(at - 1)]) != "--") {
        // The dash still joins the operands below, but the first refusal stands, so nothing
        // take_operands says of it is heard.
        refuse("unknown option '-'");
      }
      operands_.emplace_back(rest);
    }
    take_operands();
  }

 private:
  void take(int code, std::string_view word) {
    switch (code) {
      case kNonOption:
        // Only a dash before any "--" comes back through this code; one after it is left to the
        // loop in run and counts as an operand.
        if (std::string_view(optarg) == "-") return refuse("unknown option '-'");
        operands_.emplace_back(optarg);
        return;
      case kMono:
        options_.mono = true;
        return;
      case kTour:
        options_.tour = true;
        return;
      case 'n':
        options_.dry_run = true;
        return;
      case 'q':
        options_.quiet = true;
        return;
      // Of --trash and --no-trash the later one wins, since each simply overwrites the field;
      // --fast and --no-fast work alike.
      case kTrash:
        options_.trash = true;
        return;
      case kNoTrash:
        options_.trash = false;
        return;
      case kFast:
        options_.fast = true;
        return;
      case kNoFast:
        options_.fast = false;
        return;
      case 'h':
        options_.help = true;
        return;
      case 'V':
        options_.version = true;
        return;
      case kLpt1:
        return take_value(options_.lpt1, code);
      case 'C':
        return take_value(options_.directory, code);
      // This code, distinct from '?', is returned because of the ':' near the start of the
      // letters; optopt then tells which option lacked its value.
      case ':':
        return refuse(std::string(NeedsValue(optopt)));
      // For a short option optopt holds the refused letter alone, so -nx is reported as '-x'
      // although word is the whole bundle.
      default:
        return refuse(word.starts_with("--")
                          ? RefusalOfLong(word)
                          : "unknown option " +
                                NamedWord("-" + std::string(1, static_cast<char>(optopt))));
    }
  }

  void take_value(std::optional<std::filesystem::path>& member, int code) {
    const std::string_view value = optarg;
    // getopt_long accepts "--lpt1=" as having a value, so the empty one must be caught here. A
    // value given twice is no error: the later path replaces the earlier.
    if (value.empty()) return refuse(std::string(NeedsValue(code)));
    member = std::filesystem::path(value);
  }

  // The kind goes to the program's tail; a directory is worked in as -C's.
  void take_operands() {
    std::optional<std::string> kind;
    std::optional<std::string> directory;
    // The order of the tests matters: a kind word is a kind even beside a directory of that name.
    // A slash makes a word a directory without asking is_directory_, so a missing ./mail is not
    // refused here.
    for (const std::string& word : operands_) {
      if (IsKindWord(word)) {
        if (kind) refuse("two packet kinds given: " + NamedWord(*kind) + " and " + NamedWord(word));
        kind = word;
      } else if (word.find('/') != std::string::npos || is_directory_(word)) {
        if (directory) {
          refuse("two directories given: " + NamedWord(*directory) + " and " + NamedWord(word));
        } else if (options_.directory) {
          refuse("a directory given twice: " + NamedWord(word) + " and -C " +
                 NamedWord(options_.directory->native()));
        }
        directory = word;
      } else {
        refuse(NamedWord(word) + " is neither QWK, REP nor a directory");
      }
    }
    // The tail starts with a blank, as DOS hands it to a program, and keeps the case typed: "rep"
    // gives " rep".
    if (kind) options_.command_tail = " " + Utf8ToCp437(*kind);
    // After a refusal the field keeps whatever -C gave it.
    if (directory && options_.parsed.worked())
      options_.directory = std::filesystem::path(*directory);
  }

  // A word like an option that is not the launcher's is most likely a typing
  // error; the first one is named.
  void refuse(std::string why) {
    if (options_.parsed.worked()) options_.parsed = Attempt::Failed(std::move(why));
  }

  LauncherOptions& options_;
  const std::function<bool(std::string_view)>& is_directory_;
  std::vector<std::string> operands_;
};

// Only value is folded, so lower must already be in small letters. Lengths must match too: "yess"
// is not "yes", and an empty value equals only an empty word. The cast is needed because tolower
// is undefined for negative characters.
bool SameLetters(std::string_view value, std::string_view lower) {
  return std::equal(value.begin(), value.end(), lower.begin(), lower.end(), [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) == b;
  });
}

}  // namespace

bool NamesADirectory(std::string_view word) {
  std::error_code error;
  // With the error argument a failed lookup gives false instead of throwing; a symbolic link to a
  // directory counts as one.
  return !word.empty() && std::filesystem::is_directory(std::filesystem::path(word), error);
}

std::string NamedWord(std::string_view word) {
  const std::string quoted = QuoteHostPath(word);
  // QuoteHostPath returns a plain word unchanged, and only then are quotes added: -x becomes '-x',
  // while "a b" comes back already quoted and is not quoted twice.
  return quoted == word ? "'" + std::string(word) + "'" : quoted;
}

// Check parsed before using the other fields, since a refused command line may have set some of
// them.
LauncherOptions ParseLauncherOptions(std::span<const std::string_view> words, bool posixly_correct,
                                     const std::function<bool(std::string_view)>& is_directory) {
  LauncherOptions options;
  Parser(options, is_directory).run(words, posixly_correct);
  return options;
}

std::optional<bool> OptionOrVariable(std::optional<bool> option, std::string_view variable) {
  // This tests whether the option was given, not whether it is true, so --no-trash overrides
  // MOPKIT_TRASH=1. The result is empty only when no option was given and the variable's word is
  // not understood.
  return option ? option : ReadBoolean(variable);
}

std::optional<bool> ReadBoolean(std::string_view value) {
  for (const std::string_view yes : {"1", "yes", "true", "on"}) {
    if (SameLetters(value, yes)) return true;
  }
  // The empty word makes a variable set to nothing mean no. Other words, such as "2", give no
  // value, which the caller can tell from false.
  for (const std::string_view no : {"", "0", "no", "false", "off"}) {
    if (SameLetters(value, no)) return false;
  }
  return std::nullopt;
}

std::string StatusModeWords(const LauncherOptions& options, bool trash, bool fast) {
  // The first that holds decides: a tour hides a dry run, and a dry run hides the trash, because
  // then nothing is moved either.
  std::string words = options.tour      ? "Tour of the screen toolkit"
                      : options.dry_run ? "Dry run: nothing will be deleted"
                      : trash           ? "Enter moves the tagged packets to the trash"
                                        : "Enter deletes the tagged packets for good";
  if (fast) words += " \u00b7 fast clock";
  return words;
}

// The text repeats by hand what is set elsewhere: the option table, the words ReadBoolean takes,
// the least screen size and the exit statuses. A change to any of them has to be made here as
// well.
std::string LauncherUsage() {
  return "Usage: mopkit [OPTION]... [QWK|REP] [DIR]\n"
         "Lists the QWK (or REP) mail packets in DIR (by default the current\n"
         "directory), lets you tag them and deletes the tagged ones. Without QWK or REP\n"
         "it asks which. At the end it prints what became of each tagged packet.\n"
         "\n"
         "  -C, --directory DIR  work in DIR, as a DIR operand does\n"
         "  -n, --dry-run        check and report every delete, but delete nothing\n"
         "      --trash          move the packets to the desktop trash instead of\n"
         "                       deleting them (the default when MOPKIT_TRASH=1)\n"
         "      --no-trash       delete the packets for good, whatever MOPKIT_TRASH says\n"
         "  -q, --quiet          print only what was kept, and why, of the record\n"
         "      --fast           run the machine's clock ten times faster, so that every\n"
         "                       pause takes a tenth of its time (the default when\n"
         "                       MOPKIT_FAST=1)\n"
         "      --no-fast        run it at its own speed, whatever MOPKIT_FAST says\n"
         "      --mono           draw the monochrome screen (also when NO_COLOR is set)\n"
         "      --lpt1 FILE      give the machine a printer that appends to FILE\n"
         "      --tour           show every routine of the screen toolkit, one by one,\n"
         "                       instead of the cleanup run (Esc in its menu leaves it)\n"
         "  -h, --help           show this help and end\n"
         "  -V, --version        show the version and end\n"
         "  --                   end the options: the words after it are operands\n"
         "\n"
         "In the list: Up, Down, Home, End, PgUp and PgDn move the bar; Space tags or\n"
         "untags the packet under it; Enter deletes every tagged packet, or leaves when\n"
         "nothing is tagged; Ctrl+C leaves at once, deleting nothing more.\n"
         "\n"
         "QWK and REP may be written in any case. A word with a / in it, or one that\n"
         "names a directory, is DIR; QWK or REP is the kind even where a directory has\n"
         "that name (./qwk or -C qwk names the directory). Long options may be shortened\n"
         "to any unambiguous beginning. MOPKIT_TRASH and MOPKIT_FAST may be 1, yes,\n"
         "true or on, or 0, no, false or off. It draws on the controlling terminal\n"
         "(/dev/tty where standard input or output is not it), which must have at least\n"
         "80 columns by 24 rows and place the cursor; the record goes to standard output.\n"
         "\n"
         "Exit status: 0 when every tagged packet went (or nothing was tagged), 1 when\n"
         "one was kept or something failed, 2 when MOPKIT refused to start.\n"
         "\n"
         "See mopkit(1) for more.\n";
}

std::string LauncherVersion(std::string_view version) {
  return "mopkit " + std::string(version) +
         "\n"
         "Copyright (C) 2026 The MOPKIT authors\n"
         "License: MIT\n"
         "This is free software: you are free to change and redistribute it.\n"
         "There is NO WARRANTY, to the extent permitted by law.\n";
}

// A relative printer path is resolved against the working directory at the time of the call, so
// call this before changing to another one. The directory option is not carried over; working_dir
// is left for the caller to fill.
MachineConfig MachineConfigFor(const LauncherOptions& options, VideoAdapter adapter) {
  MachineConfig config;
  config.adapter = adapter;
  config.command_tail = options.command_tail;
  if (options.lpt1) {
    // The printer file stays where the user named it, wherever DOS goes.
    std::error_code error;
    const auto absolute = std::filesystem::absolute(*options.lpt1, error);
    // The file need not exist for this; if no absolute path can be formed, the one typed is used.
    config.lpt1 = error ? *options.lpt1 : absolute;
  }
  return config;
}

}  // namespace mopkit
