/*
 * Checks how command-line words become options and a DOS command tail, and how the printer file
 * and working directory are opened or refused. Most tests are tables run through
 * ParseLauncherOptions, whose result carries the settings, the tail and perhaps an error;
 * StatusModeWords turns such a result into a line for the screen. The later tests work on real
 * files below a TempDir. Some of them move the working directory, which belongs to the whole
 * process, so they must put it back through InDirectory or by hand before they end.
 */
#include "app/launcher_options.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/temp_dir.h"

namespace mopkit {
namespace {

using test_support::TempDir;

// Each word passed on gets one blank before it, so the tail starts with a blank, or is empty when
// no word is left. An empty word still adds its blank, which is why "" and QWK give two blanks
// before QWK.
TEST(LauncherOptions, TakesItsOwnOptionsAndPassesEveryOtherWordToTheTail) {
  struct Case {
    const char* name;
    std::vector<std::string_view> words;
    bool mono;
    bool help;
    bool version;
    // Empty braces in this column mean no printer option was given, which is not the same as an
    // empty path.
    std::optional<std::filesystem::path> lpt1;
    std::string tail;
  };
  // An option that needs a value takes the next word whatever it looks like, so --lpt1 --mono
  // names a file called --mono and leaves mono off. The first double dash is dropped and
  // everything after it goes to the tail unread.
  const Case cases[] = {
      {"nothing", {}, false, false, false, {}, ""},
      {"the kind alone", {"QWK"}, false, false, false, {}, " QWK"},
      {"words joined by one blank",
       {"rep", "extra", "words"},
       false,
       false,
       false,
       {},
       " rep extra words"},
      {"mono before the kind", {"--mono", "QWK"}, true, false, false, {}, " QWK"},
      {"mono after the kind", {"REP", "--mono"}, true, false, false, {}, " REP"},
      {"help", {"--help"}, false, true, false, {}, ""},
      {"the tour is the launcher's", {"--tour", "QWK"}, false, false, false, {}, " QWK"},
      {"-h for help", {"-h"}, false, true, false, {}, ""},
      {"version", {"--version"}, false, false, true, {}, ""},
      {"-V for the version", {"-V"}, false, false, true, {}, ""},
      {"printer as two words",
       {"--lpt1", "out.txt", "QWK"},
       false,
       false,
       false,
       "out.txt",
       " QWK"},
      {"printer with an equals sign", {"--lpt1=/tmp/p.txt"}, false, false, false, "/tmp/p.txt", ""},
      {"printer named like an option", {"--lpt1", "--mono"}, false, false, false, "--mono", ""},
      {"DOS switches are the program's",
       {"/X", "qwk", "/?"},
       false,
       false,
       false,
       {},
       " /X qwk /?"},
      {"double dash ends the options",
       {"--", "--mono", "--help", "-x", "-"},
       false,
       false,
       false,
       {},
       " --mono --help -x -"},
      {"only the first double dash ends them", {"--", "--"}, false, false, false, {}, " --"},
      {"a word that is empty", {"", "QWK"}, false, false, false, {}, "  QWK"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const LauncherOptions options = ParseLauncherOptions(c.words);
    EXPECT_EQ(options.mono, c.mono);
    // The expected tour flag is worked out from the words instead of a column. This holds as long
    // as no row puts --tour after a double dash or uses it as a file name.
    EXPECT_EQ(options.tour, std::find(c.words.begin(), c.words.end(), "--tour") != c.words.end());
    EXPECT_EQ(options.help, c.help);
    EXPECT_EQ(options.version, c.version);
    EXPECT_EQ(options.lpt1, c.lpt1);
    EXPECT_EQ(options.command_tail, c.tail);
    EXPECT_EQ(options.error, std::nullopt);
  }
}

// A refused long option is quoted as it was typed, value included, but in a group of short ones
// only the bad letter is named: -nqx passes n and q and fails on '-x'. The first bad option is the
// one reported, and --help does not end the parsing early.
TEST(LauncherOptions, AnUnknownOptionIsRefusedByName) {
  struct Case {
    const char* name;
    std::vector<std::string_view> words;
    std::string error;
  };
  const Case cases[] = {
      {"a long option", {"--bogus"}, "unknown option '--bogus'"},
      {"before the kind", {"--frobnicate", "qwk"}, "unknown option '--frobnicate'"},
      {"after the kind", {"QWK", "--colour"}, "unknown option '--colour'"},
      {"a short option", {"-x", "QWK"}, "unknown option '-x'"},
      {"an unknown letter among short ones", {"-nqx"}, "unknown option '-x'"},
      {"a known option with a value", {"--mono=yes"}, "unknown option '--mono=yes'"},
      {"a long option run on", {"--lpt1x"}, "unknown option '--lpt1x'"},
      {"a lone dash", {"-"}, "unknown option '-'"},
      {"the first of two", {"--one", "--two"}, "unknown option '--one'"},
      {"even with help", {"--help", "--bogus"}, "unknown option '--bogus'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // With value_or a missing error shows up as an ordinary mismatch against the expected text,
    // instead of reading an empty optional.
    EXPECT_EQ(ParseLauncherOptions(c.words).error.value_or(""), c.error);
  }
}

// An empty value counts as a missing one, whether it comes after an equals sign or as the next
// word. In -nC the n is a plain flag and C then finds neither a rest of the word nor another word.
TEST(LauncherOptions, AnOptionWithoutItsFileOrDirectoryIsAnError) {
  const std::vector<std::vector<std::string_view>> cases = {
      {"--lpt1"}, {"QWK", "--lpt1"}, {"--lpt1="},      {"--lpt1", ""},
      {"-C"},     {"--directory"},   {"--directory="}, {"-nC"}};
  for (const auto& words : cases) {
    SCOPED_TRACE(testing::PrintToString(words));
    const LauncherOptions options = ParseLauncherOptions(words);
    EXPECT_NE(options.error, std::nullopt);
    // The fields must stay unset along with the error, so that no caller finds an empty path in
    // them.
    EXPECT_FALSE(options.lpt1.has_value());
    EXPECT_FALSE(options.directory.has_value());
  }
}

// Short options may share a word until one takes a value: in -qnC the q and n are flags and C
// takes the next word, while -Cmail takes the rest of its own. A long option may be cut short as
// long as only one name starts that way.
TEST(LauncherOptions, TheRunsOwnOptionsAloneAndRunTogether) {
  struct Case {
    const char* name;
    std::vector<std::string_view> words;
    bool dry_run;
    bool quiet;
    // Three states are needed: unset means that neither --trash nor --no-trash was given, which a
    // plain false could not tell from --no-trash.
    std::optional<bool> trash;
    std::optional<std::filesystem::path> directory;
    std::string tail;
  };
  const Case cases[] = {
      {"dry run", {"-n"}, true, false, {}, {}, ""},
      {"dry run, long", {"--dry-run", "qwk"}, true, false, {}, {}, " qwk"},
      {"quiet", {"--quiet"}, false, true, {}, {}, ""},
      {"short ones together", {"-nq"}, true, true, {}, {}, ""},
      {"trash and a dry run", {"--trash", "--dry-run"}, true, false, true, {}, ""},
      {"no trash", {"--no-trash"}, false, false, false, {}, ""},
      {"the last of trash and no trash wins",
       {"--trash", "--no-trash"},
       false,
       false,
       false,
       {},
       ""},
      {"and the other way round", {"--no-trash", "qwk", "--trash"}, false, false, true, {}, " qwk"},
      {"a directory, then the kind", {"-C", "DIR", "qwk"}, false, false, {}, "DIR", " qwk"},
      {"a directory in the same word", {"-Cmail"}, false, false, {}, "mail", ""},
      {"a directory after short ones", {"-qnC", "in box"}, true, true, {}, "in box", ""},
      {"a directory, long", {"--directory", "-n"}, false, false, {}, "-n", ""},
      {"a directory with an equals sign", {"--directory=/srv"}, false, false, {}, "/srv", ""},
      {"options after the kind", {"qwk", "-n", "--quiet"}, true, true, {}, {}, " qwk"},
      {"an abbreviation", {"--dry"}, true, false, {}, {}, ""},
      {"an abbreviation of one letter where only one starts so", {"--q"}, false, true, {}, {}, ""},
      {"an abbreviation with its value", {"--dir=/srv", "rep"}, false, false, {}, "/srv", " rep"},
      {"an abbreviation with its value in the next word",
       {"--dir", "x"},
       false,
       false,
       {},
       "x",
       ""},
      {"after the double dash they are words",
       {"--", "-n", "--trash"},
       false,
       false,
       {},
       {},
       " -n --trash"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const LauncherOptions options = ParseLauncherOptions(c.words);
    EXPECT_EQ(options.error, std::nullopt);
    EXPECT_EQ(options.dry_run, c.dry_run);
    EXPECT_EQ(options.quiet, c.quiet);
    EXPECT_EQ(options.trash, c.trash);
    EXPECT_EQ(options.directory, c.directory);
    EXPECT_EQ(options.command_tail, c.tail);
  }
}

// The message names the abbreviation without its value, so --d=x is reported as '--d'. When the
// beginning fits just one option but that option takes no value, as in --dry=yes, the word is
// refused as unknown and quoted whole.
TEST(LauncherOptions, AnAmbiguousAbbreviationIsRefusedNamingWhatItCouldBe) {
  struct Case {
    const char* name;
    std::vector<std::string_view> words;
    std::string error;
  };
  const Case cases[] = {
      {"dry run or directory",
       {"--d"},
       "option '--d' is ambiguous; possibilities: '--dry-run' '--directory'"},
      {"with a value",
       {"--d=x"},
       "option '--d' is ambiguous; possibilities: '--dry-run' '--directory'"},
      {"three of them",
       {"--t", "qwk"},
       "option '--t' is ambiguous; possibilities: '--tour' '--trash'"},
      {"a beginning of no option", {"--z"}, "unknown option '--z'"},
      {"an abbreviation given a value it does not take",
       {"--dry=yes"},
       "unknown option '--dry=yes'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ParseLauncherOptions(c.words).error.value_or(""), c.error);
  }
}

// The second argument stops option parsing at the first word that is not an option. Here -n is
// read, qwk ends the options, and --quiet and -x go to the tail untouched; by default -x would be
// read and refused.
TEST(LauncherOptions, WithPosixlyCorrectTheOptionsEndAtTheFirstOtherWord) {
  const std::vector<std::string_view> words = {"-n", "qwk", "--quiet", "-x"};
  const LauncherOptions options = ParseLauncherOptions(words, true);
  EXPECT_EQ(options.error, std::nullopt);
  EXPECT_TRUE(options.dry_run);
  EXPECT_FALSE(options.quiet);
  EXPECT_EQ(options.command_tail, " qwk --quiet -x");
  EXPECT_EQ(ParseLauncherOptions(words).error, "unknown option '-x'") << "without it";
}

TEST(LauncherOptions, FastIsTheLaunchersOwn) {
  const std::vector<std::string_view> words = {"--fast", "rep"};
  const LauncherOptions options = ParseLauncherOptions(words);
  EXPECT_TRUE(options.fast);
  EXPECT_EQ(options.command_tail, " rep");
}

// The whole value has to match, with letter case ignored and blanks kept, so "yes " is not a yes.
// An empty value reads as false, while an unknown word gives no answer and leaves the decision to
// the caller.
TEST(LauncherOptions, ABooleanVariableReadsAsOtherProgramsReadTheirs) {
  struct Case {
    std::string_view value;
    std::optional<bool> read;
  };
  const Case cases[] = {
      {"1", true},  {"yes", true}, {"YES", true},    {"true", true}, {"True", true}, {"on", true},
      {"0", false}, {"no", false}, {"false", false}, {"OFF", false}, {"", false},    {"maybe", {}},
      {"2", {}},    {"yes ", {}},  {"y", {}},        {"truely", {}}, {"-1", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReadBoolean(c.value), c.read) << "'" << c.value << "'";
  }
}

TEST(LauncherOptions, TheStatusLineSaysWhatEnterWillDo) {
  struct Case {
    const char* name;
    std::vector<std::string_view> words;
    // StatusModeWords gets the choice of trash as its own argument and not from the parsed words,
    // so a row can have it on without --trash.
    bool trash;
    std::string words_shown;
  };
  // A dry run outranks the trash, since nothing will be moved either. The fast clock is added
  // behind the other words and does not replace them.
  const Case cases[] = {
      {"by default", {}, false, "Enter deletes the tagged packets for good"},
      {"to the trash", {"--trash"}, true, "Enter moves the tagged packets to the trash"},
      {"a dry run", {"-n"}, false, "Dry run: nothing will be deleted"},
      {"a dry run to the trash", {"-n"}, true, "Dry run: nothing will be deleted"},
      {"the tour", {"--tour"}, false, "Tour of the screen toolkit"},
      {"fast", {"--fast"}, false, "Enter deletes the tagged packets for good \u00b7 fast clock"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(StatusModeWords(ParseLauncherOptions(c.words), c.trash), c.words_shown);
  }
}

TEST(LauncherOptions, VersionInTheGnuForm) {
  const std::string version = LauncherVersion("1.0");
  EXPECT_TRUE(version.starts_with("mopkit 1.0\nCopyright (C) 2026 The MOPKIT authors\n"))
      << version;
  // The line feeds on both sides make sure the licence stands on a line of its own.
  EXPECT_NE(version.find("\nLicense: MIT\n"), std::string::npos) << version;
}

// The two bytes C3 A9 become the single byte 82. The euro sign has no place in code page 437 and
// FF is not valid UTF-8, so each turns into one question mark, however many bytes it had.
TEST(LauncherOptions, TailIsInCodePage437) {
  // Host words are UTF-8; the DOS program reads code page 437 bytes.
  const std::vector<std::string_view> words = {
      "Fr\xC3\xA9"
      "d",
      "\xE2\x82\xAC", "\xFF"};
  EXPECT_EQ(ParseLauncherOptions(words).command_tail,
            " Fr\x82"
            "d ? ?");
}

// A new option has to be added to this list by hand, as nothing here derives it from the parser.
TEST(LauncherOptions, UsageNamesEveryOption) {
  const std::string usage = LauncherUsage();
  for (const char* option :
       {"--mono",  "--lpt1 FILE",     "--tour",     "-h",        "--help",
        "-V",      "--version",       "-n",         "--dry-run", "-q",
        "--quiet", "--trash",         "--no-trash", "--fast",    "MOPKIT_TRASH=1",
        "-C",      "--directory DIR", "--",         "QWK|REP",   "Exit status"}) {
    EXPECT_NE(usage.find(option), std::string::npos) << option;
  }
  EXPECT_TRUE(usage.ends_with('\n'));
}

TEST(LauncherOptions, APrinterFileIsOpenedForAppendingOrRefused) {
  TempDir dir;
  const std::filesystem::path kept = dir.path() / "kept.txt";
  // The temporary stream is destroyed at the end of the statement, so the text is in the file
  // before OpenPrinterFile sees it.
  std::ofstream(kept) << "printed before\n";
  const std::filesystem::path made = dir.path() / "made.txt";
  // An empty result means success. Opening must neither truncate a file that has text nor fail on
  // one that is not there yet.
  EXPECT_EQ(OpenPrinterFile(kept), std::nullopt);
  EXPECT_EQ(OpenPrinterFile(made), std::nullopt);
  EXPECT_TRUE(std::filesystem::exists(made)) << "created, as the printer would";
  std::ifstream reread(kept);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(reread), {}), "printed before\n");

  struct Case {
    const char* name;
    std::filesystem::path file;
  };
  const Case refused[] = {
      {"in a directory that does not exist", dir.path() / "no" / "such" / "file"},
      {"a directory", dir.path()},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.name);
    const std::string error = OpenPrinterFile(c.file).value_or("");
    // Only the beginning is compared, because the reason after the colon can differ between
    // systems. It must still fit on one line.
    EXPECT_TRUE(error.starts_with("cannot print to " + c.file.string() + ": ")) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
  }
  // A refused file leaves no trace: its missing parent directories are not created on the way.
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "no"));
}

// Runs the body with the working directory moved, and moves it back.
class InDirectory {
 public:
  // The old directory is saved in the initializer, before the body moves away; after the move it
  // could no longer be asked for.
  explicit InDirectory(const std::filesystem::path& dir)
      : before_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir);
  }
  // The saved directory must still exist here. current_path throws when it fails, and an exception
  // leaving a destructor ends the process.
  ~InDirectory() { std::filesystem::current_path(before_); }
  // A copy would move the process back a second time, at a moment nobody expects.
  InDirectory(const InDirectory&) = delete;
  InDirectory& operator=(const InDirectory&) = delete;

 private:
  std::filesystem::path before_;
};

TEST(LauncherOptions, AStartDirectoryThatWasRemovedIsRefused) {
  TempDir dir;
  const std::filesystem::path here = dir.dir("here");
  const std::filesystem::path gone = dir.dir("gone");
  std::filesystem::path start;
  {
    InDirectory in(here);
    EXPECT_EQ(StartDirectory(start), std::nullopt);
    // The comparison uses the canonical path because the temporary directory may itself be reached
    // through a symbolic link.
    EXPECT_EQ(start, std::filesystem::canonical(here));
  }
  // Declared after dir, so it is destroyed first and the process has left the temporary tree
  // before dir goes away.
  InDirectory in(gone);
  // POSIX systems such as Linux let a process remove the directory it stands in; asking for the
  // current path then fails, which is the case wanted here.
  std::filesystem::remove(gone);
  EXPECT_EQ(StartDirectory(start), "the current directory no longer exists");
}

// A chain of directories below `top` whose path is longer than PATH_MAX,
// made and removed through descriptors, since no path reaches its bottom.
class DeepDirectory {
 public:
  // Counts the length the path would have while going down one level at a time. With a top of 20
  // bytes and a PATH_MAX of 4096, each level adds 201, so 20 levels give 4040 and the 21st passes
  // the limit with 4241.
  explicit DeepDirectory(const std::filesystem::path& top) {
    int parent = open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    size_t length = top.native().size();
    while (parent >= 0 && length < PATH_MAX) {
      // Stored before mkdirat is tried, so the destructor closes this descriptor even when the
      // next level cannot be made.
      levels_.push_back(parent);
      if (mkdirat(parent, kName.c_str(), 0700) != 0) break;
      parent = openat(parent, kName.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      length += 1 + kName.size();
    }
    // Adds the bottom, which the loop leaves unstored. After a failed mkdirat the length is still
    // below the limit, so a parent already stored is not added twice and closed twice.
    if (parent >= 0 && length >= PATH_MAX) levels_.push_back(parent);
  }
  ~DeepDirectory() {
    // Goes from the bottom up, since a directory must be empty to be removed. With three
    // descriptors i is 2 and then 1; each directory is removed through the descriptor of the one
    // above it.
    for (size_t i = levels_.size(); i-- > 1;) {
      close(levels_[i]);
      unlinkat(levels_[i - 1], kName.c_str(), AT_REMOVEDIR);
    }
    // The top is only closed and not removed, because it belongs to the caller.
    if (!levels_.empty()) close(levels_[0]);
  }
  DeepDirectory(const DeepDirectory&) = delete;
  DeepDirectory& operator=(const DeepDirectory&) = delete;

  // The bottom's descriptor, or -1 when the chain could not be made.
  int bottom() const { return levels_.size() > 1 ? levels_.back() : -1; }

 private:
  // 200 bytes stay below the usual limit of 255 for one name, so only the whole path is too long.
  inline static const std::string kName = std::string(200, 'd');
  std::vector<int> levels_;  // the top's descriptor first
};

TEST(LauncherOptions, AStartDirectoryDeeperThanPathMaxIsRefused) {
  TempDir dir;
  const DeepDirectory deep(dir.path());
  // Has to stop the test here, as fchdir needs a real descriptor.
  ASSERT_GE(deep.bottom(), 0);
  const std::filesystem::path before = std::filesystem::current_path();
  // Entered by descriptor, since InDirectory would need a path and none this long is accepted.
  ASSERT_EQ(fchdir(deep.bottom()), 0);
  std::filesystem::path start;
  const std::optional<std::string> why = StartDirectory(start);
  // Moves back before anything is checked, so a failing check cannot leave later tests in the deep
  // directory.
  std::filesystem::current_path(before);
  // PATH_MAX includes the terminating zero byte, so the longest path has one byte less, 4095 for a
  // limit of 4096.
  EXPECT_EQ(why, "the current directory's path is longer than the system's limit of " +
                     std::to_string(PATH_MAX - 1) + " bytes");
}

TEST(LauncherOptions, TheDirectoryToWorkInIsEnteredOrRefused) {
  TempDir dir;
  const std::filesystem::path mail = dir.dir("mail");
  {
    InDirectory in(dir.path());
    // The name is relative and is found only because the process already stands in the temporary
    // directory. EnterDirectory itself moves the process, and InDirectory undoes that as well.
    EXPECT_EQ(EnterDirectory("mail"), std::nullopt);
    EXPECT_EQ(std::filesystem::current_path(), std::filesystem::canonical(mail));
  }
  struct Case {
    const char* name;
    std::filesystem::path directory;
  };
  const Case refused[] = {
      {"that does not exist", dir.path() / "no" / "such"},
      {"a file", dir.file("file.txt")},
  };
  // Starting in mail gives each refusal a known place to stay in: a failed entry must leave the
  // working directory as it was.
  InDirectory in(mail);
  for (const Case& c : refused) {
    SCOPED_TRACE(c.name);
    const std::string error = EnterDirectory(c.directory).value_or("");
    EXPECT_TRUE(error.starts_with("cannot work in " + c.directory.string() + ": ")) << error;
    EXPECT_EQ(std::filesystem::current_path(), std::filesystem::canonical(mail));
  }
}

}  // namespace
}  // namespace mopkit
