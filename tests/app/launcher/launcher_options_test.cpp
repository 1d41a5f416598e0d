/*
 * Feeds word lists to ParseLauncherOptions and compares the fields it fills, the command tail
 * meant for the DOS program and the message when the words are refused. The second argument makes
 * the options end at the first operand, and the third decides whether a bare word is a directory;
 * left out, the real file system is asked. Further tests take the parsed options on to the step
 * that weighs them against environment variables and to the status line, and check the usage and
 * version texts. Most are tables, so a new rule is usually a new row.
 */
#include "app/launcher/launcher_options.h"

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
#include "tests/support/why_not.h"

namespace mopkit {
namespace {

using test_support::TempDir;
using test_support::WhyNot;

// No directory but those these tests name.
bool NoDirectory(std::string_view) { return false; }

TEST(LauncherOptions, TakesItsOwnOptionsAndPassesTheKindToTheTail) {
  struct Case {
    const char* name;
    std::vector<std::string_view> words;
    bool mono;
    bool help;
    bool version;
    std::optional<std::filesystem::path> lpt1;
    std::string tail;
    std::string error = "";
  };
  // The first word that cannot be placed is the one named: of "extra" and "words" only 'extra' is
  // reported. A slash makes a word a directory even though NoDirectory denies it, so '/X' and '/?'
  // fail as two directories and not as unknown words. An option that needs a value takes the next
  // word whatever it looks like, which is how "--mono" becomes a printer file while mono stays
  // false.
  const Case cases[] = {
      {"nothing", {}, false, false, false, {}, ""},
      {"the kind alone", {"QWK"}, false, false, false, {}, " QWK"},
      {"words beyond the kind are refused",
       {"rep", "extra", "words"},
       false,
       false,
       false,
       {},
       "",
       "'extra' is neither QWK, REP nor a directory"},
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
      // A word with a slash is a directory now, not one of the program's switches.
      {"words like DOS switches are directories, and two are refused",
       {"/X", "qwk", "/?"},
       false,
       false,
       false,
       {},
       "",
       "two directories given: '/X' and '/?'"},
      {"double dash ends the options, and what follows must be operands",
       {"--", "--mono", "--help", "-x", "-"},
       false,
       false,
       false,
       {},
       "",
       "'--mono' is neither QWK, REP nor a directory"},
      {"only the first double dash ends them",
       {"--", "--"},
       false,
       false,
       false,
       {},
       "",
       "'--' is neither QWK, REP nor a directory"},
      {"a word that is empty",
       {"", "QWK"},
       false,
       false,
       false,
       {},
       "",
       "'' is neither QWK, REP nor a directory"},
      {"after the double dash options are words",
       {"--", "-n", "--trash"},
       false,
       false,
       false,
       {},
       "",
       "'-n' is neither QWK, REP nor a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const LauncherOptions options = ParseLauncherOptions(c.words, false, NoDirectory);
    EXPECT_EQ(options.mono, c.mono);
    // The tour has no column of its own: it is expected exactly when "--tour" stands among the
    // words. A row that shortens it, or puts it after a double dash, would need a column.
    EXPECT_EQ(options.tour, std::find(c.words.begin(), c.words.end(), "--tour") != c.words.end());
    EXPECT_EQ(options.help, c.help);
    EXPECT_EQ(options.version, c.version);
    EXPECT_EQ(options.lpt1, c.lpt1);
    EXPECT_EQ(WhyNot(options.parsed), c.error);
    // The tail is compared only for accepted words; what a refused line leaves in it is not laid
    // down here.
    if (c.error.empty()) {
      EXPECT_EQ(options.command_tail, c.tail);
    }
  }
}

TEST(LauncherOptions, TheKindAndADirectoryInEitherOrder) {
  // Says yes to "qwk" as well, so the rows can show that the kind wins over a directory of the
  // same name, and that "./qwk" is the way to mean the directory.
  const auto is_directory = [](std::string_view word) {
    return word == "mail" || word == "qwk" || word == "Mail";
  };
  struct Case {
    std::vector<std::string_view> words;
    std::string tail;
    std::optional<std::filesystem::path> directory;
    std::string error = "";
  };
  // A repeated -C is settled by the last one, so "a" then "b" gives "b", but -C together with a
  // directory operand is refused, and the directory then still holds the -C value. Two directory
  // operands leave it empty. In messages valid UTF-8 stays readable, while a byte that is not,
  // such as FF, is written in octal as \377. The literal with the accented letter is split because
  // "d" is a hex digit and would otherwise be read as part of the \xA9 escape.
  const Case cases[] = {
      {{"qwk", "mail"}, " qwk", "mail"},
      {{"mail", "REP"}, " REP", "mail"},
      {{"/home/al/Mail"}, "", "/home/al/Mail"},
      {{"../other", "qwk"}, " qwk", "../other"},
      // Whether or not it is there: chdir says why not, as it does for -C.
      {{"rep", "./notes.txt"}, " rep", "./notes.txt"},
      {{"qwk"}, " qwk", {}},  // a directory named so is the kind
      {{"./qwk"}, "", "./qwk"},
      {{"-C", "qwk", "QWK"}, " QWK", "qwk"},
      {{"-C", "a", "-C", "b"}, "", "b"},
      {{"--", "mail", "qwk"}, " qwk", "mail"},
      {{"qwk", "rep"}, "", {}, "two packet kinds given: 'qwk' and 'rep'"},
      {{"mail", "/srv"}, "", {}, "two directories given: 'mail' and '/srv'"},
      {{"-C", "x", "mail"}, "", "x", "a directory given twice: 'mail' and -C 'x'"},
      {{"qwk", "notes.txt"}, "", {}, "'notes.txt' is neither QWK, REP nor a directory"},
      {{"Fr\xC3\xA9"
        "d"},
       "",
       {},
       "'Fr\xC3\xA9"
       "d' is neither QWK, REP nor a directory"},
      {{"a b"}, "", {}, "'a b' is neither QWK, REP nor a directory"},
      {{"\xFF\x1B[2J"}, "", {}, "$'\\377\\E''[2J' is neither QWK, REP nor a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.words));
    const LauncherOptions options = ParseLauncherOptions(c.words, false, is_directory);
    EXPECT_EQ(WhyNot(options.parsed), c.error);
    EXPECT_EQ(options.directory, c.directory);
    if (c.error.empty()) {
      EXPECT_EQ(options.command_tail, c.tail);
    }
  }
}

TEST(LauncherOptions, AnExistingDirectoryIsTheDirectoryOperand) {
  TempDir dir;
  dir.dir("mail");
  dir.file("notes");
  const std::string mail = (dir / "mail").string();
  const std::string notes = (dir / "notes").string();
  // The words are views into the strings above, which therefore have to outlive the parse.
  const std::vector<std::string_view> words = {mail, "qwk"};
  EXPECT_EQ(ParseLauncherOptions(words).directory, dir / "mail");
  // Bare names are looked up from the working directory, so the test moves there. The directory
  // then comes back as typed, "mail", and not as a full path. The file "notes" exists too, but
  // existing is not enough.
  ASSERT_EQ(::chdir(dir.path().c_str()), 0);
  const std::vector<std::string_view> here = {"mail"};
  EXPECT_EQ(ParseLauncherOptions(here).directory, "mail");
  const std::vector<std::string_view> file = {"notes"};
  EXPECT_EQ(WhyNot(ParseLauncherOptions(file).parsed),
            "'notes' is neither QWK, REP nor a directory");
  // Steps out of the temporary directory before its destructor removes it.
  ASSERT_EQ(::chdir("/"), 0);
}

TEST(LauncherOptions, AnUnknownOptionIsRefusedByName) {
  struct Case {
    const char* name;
    std::vector<std::string_view> words;
    std::string error;
  };
  // Letters run together are judged one by one: in "-nqx" both n and q are known, so the message
  // names '-x' and not the whole word. A value given to an option that takes none is reported
  // under the option's name without the value. Shortening works one way only: a word may be the
  // beginning of an option, but "--lpt1x", which runs past one, is unknown. Asking for help does
  // not excuse a bad option after it.
  const Case cases[] = {
      {"a long option", {"--bogus"}, "unknown option '--bogus'"},
      {"before the kind", {"--frobnicate", "qwk"}, "unknown option '--frobnicate'"},
      {"after the kind", {"QWK", "--colour"}, "unknown option '--colour'"},
      {"a short option", {"-x", "QWK"}, "unknown option '-x'"},
      {"an unknown letter among short ones", {"-nqx"}, "unknown option '-x'"},
      {"a known option with a value", {"--mono=yes"}, "option '--mono' doesn't allow an argument"},
      {"the trash with a value", {"--trash=1"}, "option '--trash' doesn't allow an argument"},
      {"an equals sign alone", {"--="}, "unknown option '--='"},
      // Outside bytes never reach the terminal raw in a message.
      {"an option holding control bytes",
       {"--\x1b]0;PWNED\a"},
       "unknown option '--'$'\\E'']0;PWNED'$'\\a'"},
      {"a short option that is a control byte", {"-\x1b"}, "unknown option '-'$'\\E'"},
      {"a long option run on", {"--lpt1x"}, "unknown option '--lpt1x'"},
      {"a lone dash", {"-"}, "unknown option '-'"},
      {"the first of two", {"--one", "--two"}, "unknown option '--one'"},
      {"even with help", {"--help", "--bogus"}, "unknown option '--bogus'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(WhyNot(ParseLauncherOptions(c.words).parsed), c.error);
  }
}

TEST(LauncherOptions, AnOptionWithoutItsFileOrDirectoryIsAnError) {
  // An empty value counts as a missing one, whether it follows the equals sign or is a word of its
  // own. In "-nC" the C ends both its word and the line, so nothing is left to be its directory.
  const std::vector<std::vector<std::string_view>> cases = {
      {"--lpt1"}, {"QWK", "--lpt1"}, {"--lpt1="},      {"--lpt1", ""},
      {"-C"},     {"--directory"},   {"--directory="}, {"-nC"}};
  for (const auto& words : cases) {
    SCOPED_TRACE(testing::PrintToString(words));
    const LauncherOptions options = ParseLauncherOptions(words);
    // Said as a missing value, not as an unknown option.
    EXPECT_TRUE(WhyNot(options.parsed).find("needs the name of a") != std::string::npos)
        << WhyNot(options.parsed);
    EXPECT_FALSE(options.lpt1.has_value());
    EXPECT_FALSE(options.directory.has_value());
  }
}

TEST(LauncherOptions, TheRunsOwnOptionsAloneAndRunTogether) {
  struct Case {
    const char* name;
    std::vector<std::string_view> words;
    bool dry_run;
    bool quiet;
    // Empty when neither --trash nor --no-trash was given, which is not the same as false: only
    // then is the choice still open for the variable.
    std::optional<bool> trash;
    std::optional<std::filesystem::path> directory;
    std::string tail;
  };
  // The value of -C is the rest of its word if there is one ("-Cmail"), otherwise the next word,
  // even after other letters ("-qnC" and "in box"). Since "-n" after --directory is taken as the
  // name, that row expects no dry run. An abbreviation has to fit a single option: "--q" fits only
  // --quiet, and "--dir" is long enough to leave --dry-run behind.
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
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const LauncherOptions options = ParseLauncherOptions(c.words);
    EXPECT_TRUE(options.parsed.worked()) << options.parsed.why();
    EXPECT_EQ(options.dry_run, c.dry_run);
    EXPECT_EQ(options.quiet, c.quiet);
    EXPECT_EQ(options.trash, c.trash);
    EXPECT_EQ(options.directory, c.directory);
    EXPECT_EQ(options.command_tail, c.tail);
  }
}

TEST(LauncherOptions, AnAmbiguousAbbreviationIsRefusedNamingWhatItCouldBe) {
  struct Case {
    const char* name;
    std::vector<std::string_view> words;
    std::string error;
  };
  // The name is matched without its value, so "--d=x" is reported as '--d'. Once an abbreviation
  // fits a single option, later messages use the full name: "--dry=yes" is refused as '--dry-run'.
  // One that fits nothing is simply unknown.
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
       "option '--dry-run' doesn't allow an argument"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(WhyNot(ParseLauncherOptions(c.words).parsed), c.error);
  }
}

TEST(LauncherOptions, WithPosixlyCorrectTheOptionsEndAtTheFirstOtherWord) {
  const std::vector<std::string_view> words = {"-n", "qwk", "--quiet", "-x"};
  // "-n" comes before the first operand and counts. "qwk" then ends the options, so "--quiet" and
  // "-x" are read as operands, and the first of them is the one refused. Without the flag parsing
  // goes on past "qwk", accepts "--quiet" and stops at "-x" as an unknown option.
  const LauncherOptions options = ParseLauncherOptions(words, true);
  EXPECT_EQ(WhyNot(options.parsed), "'--quiet' is neither QWK, REP nor a directory");
  EXPECT_TRUE(options.dry_run);
  EXPECT_FALSE(options.quiet);
  // Without the unknown option at the end, a known one after the kind is still refused as an
  // operand.
  const std::vector<std::string_view> in_order = {"-n", "qwk", "--quiet"};
  EXPECT_EQ(WhyNot(ParseLauncherOptions(in_order, true).parsed),
            "'--quiet' is neither QWK, REP nor a directory");
  EXPECT_EQ(WhyNot(ParseLauncherOptions(words).parsed), "unknown option '-x'") << "without it";
}

// --fast and --no-fast, the last of them, over MOPKIT_FAST; MOPKIT_TRASH
// is read the same way.
TEST(LauncherOptions, FastIsTheLaunchersOwnAndOverridesTheVariable) {
  struct Case {
    std::vector<std::string_view> words;
    std::string_view variable;
    std::optional<bool> fast;
  };
  // An option settles the matter before the variable is read, so "bogus" does no harm beside
  // --no-fast. With no option, an empty variable means false and a word that is not a boolean
  // gives no value at all. That third state lets the caller tell a bad setting from one that is
  // off.
  const Case cases[] = {
      {{"rep"}, "", false},
      {{"rep"}, "1", true},
      {{"rep"}, "on", true},
      {{"rep"}, "0", false},
      {{"rep"}, "off", false},
      {{"rep"}, "fast", std::nullopt},  // refused at the start
      {{"--fast", "rep"}, "0", true},
      {{"--no-fast", "rep"}, "yes", false},
      {{"--no-fast", "rep"}, "bogus", false},
      {{"--fast", "--no-fast"}, "", false},
      {{"--no-fast", "rep", "--fast"}, "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.words) + " MOPKIT_FAST=" + std::string(c.variable));
    const LauncherOptions options = ParseLauncherOptions(c.words, false, NoDirectory);
    EXPECT_TRUE(options.parsed.worked()) << options.parsed.why();
    // Parsing never sees the variable; it is weighed against the option only here.
    EXPECT_EQ(OptionOrVariable(options.fast, c.variable), c.fast);
  }
}

TEST(LauncherOptions, ABooleanVariableReadsAsOtherProgramsReadTheirs) {
  struct Case {
    std::string_view value;
    std::optional<bool> read;
  };
  // Letter case does not matter, but the whole value has to match: "yes " with its trailing space,
  // the short "y" and the longer "truely" are all unreadable. So are numbers other than 0 and 1.
  // An empty value reads as false, not as unreadable.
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
    bool trash;
    std::string words_shown;
    bool fast = false;
  };
  // The tour comes before a dry run, and a dry run before the trash, so the line promises no
  // deletion where none will happen. The trash and fast choices are passed in already settled and
  // are not taken from the parsed words: "-n" with trash set still shows the dry run. The fast
  // clock is a suffix that can follow the other texts.
  const Case cases[] = {
      {"by default", {}, false, "Enter deletes the tagged packets for good"},
      {"to the trash", {"--trash"}, true, "Enter moves the tagged packets to the trash"},
      {"a dry run", {"-n"}, false, "Dry run: nothing will be deleted"},
      {"a dry run to the trash", {"-n"}, true, "Dry run: nothing will be deleted"},
      {"the tour", {"--tour"}, false, "Tour of the screen toolkit"},
      {"fast", {}, false, "Enter deletes the tagged packets for good \u00b7 fast clock", true},
      {"the tour, even asked for a dry run", {"--tour", "-n"}, false, "Tour of the screen toolkit"},
      {"the tour, fast", {"--tour"}, false, "Tour of the screen toolkit \u00b7 fast clock", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(StatusModeWords(ParseLauncherOptions(c.words), c.trash, c.fast), c.words_shown);
  }
}

TEST(LauncherOptions, VersionInTheGnuForm) {
  const std::string version = LauncherVersion("1.0");
  EXPECT_TRUE(version.starts_with("mopkit 1.0\nCopyright (C) 2026 The MOPKIT authors\n"))
      << version;
  // The newlines on both sides require the license to have a line to itself.
  EXPECT_NE(version.find("\nLicense: MIT\n"), std::string::npos) << version;
}

TEST(LauncherOptions, TheKindReachesTheTailAsTyped) {
  // Host words are UTF-8; the DOS program reads code page 437 bytes, and
  // upper-cases the kind itself.
  const std::vector<std::string_view> words = {"qWk"};
  EXPECT_EQ(ParseLauncherOptions(words, false, NoDirectory).command_tail, " qWk");
}

TEST(LauncherOptions, UsageNamesEveryOption) {
  const std::string usage = LauncherUsage();
  for (const char* option :
       {"--mono",     "--lpt1 FILE", "--tour",         "-h",        "--help",          "-V",
        "--version",  "-n",          "--dry-run",      "-q",        "--quiet",         "--trash",
        "--no-trash", "--fast",      "MOPKIT_TRASH=1", "-C",        "--directory DIR", "--",
        "QWK|REP",    "Exit status", "[DIR]",          "--no-fast", "MOPKIT_FAST=1"}) {
    EXPECT_NE(usage.find(option), std::string::npos) << option;
  }
  // The keys of the list, and the clean way out.
  for (const char* keys :
       {"Up, Down, Home, End, PgUp and PgDn move the bar", "Space tags or\nuntags",
        "or leaves when\nnothing is tagged", "Ctrl+C leaves at once, deleting nothing more"}) {
    // Two of these phrases contain a line break, so they fix where the usage text wraps; wrapping
    // it anew means changing them as well.
    EXPECT_NE(usage.find(keys), std::string::npos) << keys;
  }
  EXPECT_TRUE(usage.ends_with("\n\nSee mopkit(1) for more.\n")) << usage;
}

}  // namespace
}  // namespace mopkit
