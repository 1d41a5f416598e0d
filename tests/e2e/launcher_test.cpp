// The launcher's options, its refusals and the ends by signal, on the real
// binary in a pseudo-terminal.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/e2e/screen_expectations.h"
#include "tests/support/program_screens.h"
#include "tests/support/pty_session.h"

namespace mopkit::e2e {
namespace {

// A terminal by default turns each line feed written to it into CR LF, while a pipe passes it on
// as it is. With the carriage returns gone, the same expected text fits both streams.
std::string WithoutCarriageReturns(std::string text) {
  std::erase(text, '\r');
  return text;
}

// The lambda takes its character as unsigned char because std::tolower is undefined for negative
// values other than EOF, which a plain char above 127 can become.
std::string Lowered(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// The program runs once for each row, with errors on a pipe of their own, so that a message there
// can neither hide in the printed text nor pass for drawing on the terminal.
TEST(Launcher, HelpAndVersionPrintAndEndWithoutDrawing) {
  struct Case {
    const char* name;
    const char* option;
    Stream output;
  };
  const Case cases[] = {
      {"help on the terminal", "--help", Stream::kTerminal},
      {"help into a pipe", "--help", Stream::kPipe},
      {"version on the terminal", "--version", Stream::kTerminal},
      {"version into a pipe", "--version", Stream::kPipe},
      {"-h for help", "-h", Stream::kTerminal},
      {"-V for the version", "-V", Stream::kPipe},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PacketDir dir;
    Launch launch = LaunchIn(dir, {c.option});
    launch.output = c.output;
    launch.errors = Stream::kPipe;
    PtySession session(launch);
    const auto status = session.wait_for_exit();
    ASSERT_TRUE(status);
    // Checked before the code, so that an end by signal is told apart from a normal exit with
    // status 0.
    EXPECT_TRUE(status->exited);
    EXPECT_EQ(status->code, 0);
    // The text is looked for only where standard output was sent. With a pipe, the terminal's own
    // output is still checked below for escape sequences.
    const std::string printed = WithoutCarriageReturns(
        c.output == Stream::kPipe ? session.piped_output() : session.output());
    // Both sides are compared as string views, since == on two const char pointers would compare
    // addresses and not the letters.
    if (std::string_view(c.option) == "--version" || std::string_view(c.option) == "-V") {
      EXPECT_TRUE(printed.starts_with("mopkit 1.0\nCopyright (C) 2026 The MOPKIT authors\n"))
          << printed;
      EXPECT_NE(printed.find("\nLicense: MIT\n"), std::string::npos) << printed;
    } else {
      EXPECT_NE(Lowered(printed).find("mopkit"), std::string::npos) << printed;
      EXPECT_TRUE(printed.ends_with('\n')) << printed;
    }
    EXPECT_EQ(session.output().find('\x1b'), std::string::npos) << "drew on the terminal";
    EXPECT_EQ(session.piped_errors(), "");
    EXPECT_TRUE(SameTerminalModes(session.modes_at_start(), session.modes_now()));
  }
}

// Every write to /dev/full fails with ENOSPC, which is where the expected message gets its last
// words. "--vers" shows that a shortened long option comes to the same end as the full one.
TEST(Launcher, HelpAndVersionThatCannotBeWrittenEndWithStatusOne) {
  for (const char* option : {"--help", "--version", "--vers"}) {
    SCOPED_TRACE(option);
    Launch launch;
    launch.program = "/bin/sh";
    // The first word after a -c script becomes $0, so here $0 is the binary and $1 the option.
    // Because of exec the program takes the shell's place, and the status seen below is its own.
    launch.args = {"-c", "exec \"$0\" \"$1\" >/dev/full", MopkitBinary().string(), option};
    launch.errors = Stream::kPipe;
    PtySession session(launch);
    const auto status = session.wait_for_exit();
    ASSERT_TRUE(status);
    EXPECT_EQ(status->shell_status(), 1);
    EXPECT_EQ(session.piped_errors(), "mopkit: write error: No space left on device\n");
  }
}

TEST(Launcher, RefusesWithoutAControllingTerminal) {
  PacketDir dir;
  dir.add({.name = "KEEP.QWK"});
  // These are setsid's arguments: -w makes it wait for the program and pass its exit status on.
  // Without it, a setsid that has to fork would return at once with a status of its own.
  Launch launch = LaunchIn(dir, {"-w", MopkitBinary().string(), "QWK"});
  // A session of its own has no controlling terminal to open.
  launch.program = "/usr/bin/setsid";
  // None of the three standard streams may be a terminal here, so that nothing is left to draw on
  // once the controlling terminal is gone.
  launch.input = Stream::kNull;
  launch.output = Stream::kPipe;
  launch.errors = Stream::kPipe;
  PtySession session(launch);
  const auto status = session.wait_for_exit();
  ASSERT_TRUE(status);
  EXPECT_EQ(status->shell_status(), 2);
  const std::string& errors = session.piped_errors();
  EXPECT_TRUE(errors.starts_with("mopkit: no terminal to draw on")) << errors;
  // Together with the check of the beginning, this holds the refusal to a single line.
  EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
  EXPECT_EQ(session.output(), "");
  EXPECT_TRUE(dir.holds("KEEP.QWK"));
}

// The picture, the keys and the size all belong to the controlling
// terminal, whatever standard input and output are; the record goes to
// standard output when that is not the terminal drawn on.
TEST(Launcher, TheControllingTerminalIsDrawnOnAndReadFrom) {
  struct Case {
    const char* name;
    Stream input;
    Stream output;
  };
  const Case cases[] = {
      {"standard output another terminal", Stream::kTerminal, Stream::kOtherTerminal},
      {"standard input another terminal", Stream::kOtherTerminal, Stream::kTerminal},
      {"standard input /dev/null", Stream::kNull, Stream::kTerminal},
      {"standard input the terminal, read-only", Stream::kTerminalReadOnly, Stream::kTerminal},
  };
  // Each case deletes a real packet, so that both the keys and the picture are proved to go
  // through the controlling terminal: the tag and Enter arrive there, and the file is gone
  // afterwards.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PacketDir dir;
    dir.add({.name = "GO.QWK", .size = 10});
    Launch launch = LaunchIn(dir, {"QWK"});
    launch.input = c.input;
    launch.output = c.output;
    PtySession session(launch);
    const TerminalScreen& screen = session.screen();
    ASSERT_TRUE(TagTheFirstAndEnter(session, "GO.QWK")) << screen.dump();
    const auto status = session.wait_for_exit();
    ASSERT_TRUE(status) << "still running:\n" << screen.dump();
    EXPECT_EQ(status->shell_status(), 0);
    EXPECT_FALSE(dir.holds("GO.QWK"));
    // The record names the packet by its full path and its size, so the 10 bytes given to dir.add
    // above come back as "(10 bytes)".
    const std::string line = "mopkit: deleted " + dir.path().string() + "/GO.QWK (10 bytes)";
    // What the program writes to the other terminal is collected by piped_output(), just as for a
    // pipe. The record must be there without any escape sequence, and must not appear a second
    // time on the terminal drawn on.
    if (c.output == Stream::kOtherTerminal) {
      EXPECT_NE(session.piped_output().find(line), std::string::npos) << session.piped_output();
      EXPECT_EQ(session.piped_output().find('\x1b'), std::string::npos) << "drawn on it";
      EXPECT_EQ(session.output().find(line), std::string::npos) << "the record on the picture";
    } else {
      EXPECT_NE(session.output().find(line), std::string::npos) << session.output().size();
    }
    EXPECT_TRUE(LeftTerminalAsFound(session));
  }
}

TEST(Launcher, RefusesASmallTerminal) {
  struct Case {
    const char* name;
    Stream input;
    Stream output;
    int rows;
    int columns;
  };
  // The near misses fix the limits: 79 columns fail though there are 25 rows, and 23 rows fail
  // though there are 80 columns. The last case sends output to a pipe, which has no size, so the
  // refusal can only come from measuring the terminal itself.
  const Case cases[] = {
      {"60 by 20", Stream::kTerminal, Stream::kTerminal, 20, 60},
      {"one column short", Stream::kTerminal, Stream::kTerminal, 25, 79},
      {"one row short of 80 by 24", Stream::kTerminal, Stream::kTerminal, 23, 80},
      {"measured on /dev/tty when output is a pipe", Stream::kTerminal, Stream::kPipe, 23, 80},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PacketDir dir;
    dir.add({.name = "KEEP.QWK"});
    Launch launch = LaunchIn(dir, {"QWK"});
    launch.input = c.input;
    launch.output = c.output;
    launch.errors = Stream::kPipe;
    launch.rows = c.rows;
    launch.columns = c.columns;
    PtySession session(launch);
    const auto status = session.wait_for_exit();
    ASSERT_TRUE(status) << "still running";
    EXPECT_TRUE(status->exited);
    EXPECT_EQ(status->code, 2);
    const std::string& errors = session.piped_errors();
    // A message of one byte could be a bare line feed. More than one byte, with exactly one line
    // feed and that one at the end, means one line with words in it.
    EXPECT_GT(errors.size(), 1u);
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
    EXPECT_TRUE(errors.ends_with('\n')) << errors;
    EXPECT_EQ(session.output(), "") << "wrote to the terminal";
    EXPECT_EQ(session.piped_output(), "");
    EXPECT_TRUE(SameTerminalModes(session.modes_at_start(), session.modes_now()));
    EXPECT_TRUE(dir.holds("KEEP.QWK"));
  }
}

// One line on stderr and status 2, with nothing drawn and the terminal as it was.
void ExpectRefusedBeforeDrawing(PtySession& session) {
  const auto status = session.wait_for_exit();
  // A failed ASSERT returns from this helper only. The calling test goes on with its own checks,
  // so those must not count on this one having passed.
  ASSERT_TRUE(status) << "still running:\n" << session.screen().dump();
  EXPECT_EQ(status->shell_status(), 2);
  const std::string& errors = session.piped_errors();
  EXPECT_TRUE(errors.starts_with("mopkit: ")) << errors;
  EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
  EXPECT_TRUE(errors.ends_with('\n')) << errors;
  EXPECT_EQ(session.output(), "") << "wrote to the terminal";
  EXPECT_TRUE(SameTerminalModes(session.modes_at_start(), session.modes_now()));
}

// Each row gives a command line, the terminal type and a piece of the message that must come out.
// The piece is specific enough to show that the run was refused for the row's own reason and not
// for an earlier one.
TEST(Launcher, RefusesBadCommandLinesAndUnusableSettingsBeforeDrawing) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    const char* term;
    const char* mentioned;  // in the message
  };
  const Case cases[] = {
      {"unknown option", {"--bogus"}, "xterm-256color", "--bogus"},
      {"unknown option before a kind", {"--frobnicate", "qwk"}, "xterm-256color", "--frobnicate"},
      {"unknown short option", {"-x", "QWK"}, "xterm-256color", "-x"},
      {"printer file in a directory that does not exist",
       {"--lpt1", "/no/such/dir/file", "QWK"},
       "xterm-256color",
       "/no/such/dir/file"},
      {"terminal that cannot place the cursor", {"QWK"}, "dumb", "'dumb' (TERM) cannot place"},
      {"an ambiguous abbreviation", {"--d", "QWK"}, "xterm-256color", "'--dry-run' '--directory'"},
      {"terminal that places the cursor by sequences of its own",
       {"QWK"},
       "vt52",
       "'vt52' (TERM) does not place the cursor by ANSI"},
      {"options end at the first operand under POSIXLY_CORRECT",
       {"QWK", "--version"},
       "xterm-256color",
       "'--version' is neither QWK, REP nor a directory"},
      {"another word", {"ZIP"}, "xterm-256color", "'ZIP' is neither QWK, REP nor a directory"},
      {"a kind and a further word",
       {"QWK", "X"},
       "xterm-256color",
       "'X' is neither QWK, REP nor a directory"},
      {"a kind with blanks around it",
       {"  qWk"},
       "xterm-256color",
       "'  qWk' is neither QWK, REP nor a directory"},
      {"two kinds", {"qwk", "REP"}, "xterm-256color", "two packet kinds given: 'qwk' and 'REP'"},
      {"two directories", {"/tmp", "QWK", "/"}, "xterm-256color", "two directories given"},
      {"a directory beside -C", {"-C", "/tmp", "/"}, "xterm-256color", "a directory given twice"},
      {"a path that is no directory", {"QWK", "/dev/null"}, "xterm-256color", "Not a directory"},
      {"a path that is missing", {"/no/such/dir", "QWK"}, "xterm-256color", "No such file"},
      {"the fast clock's variable unread", {"QWK"}, "xterm-256color", "MOPKIT_FAST is maybe"},
      // Outside bytes never reach the terminal raw through a message.
      {"a directory named with control bytes",
       {"-C", "no\x1b]0;PWNED\a\x1b[2J", "QWK"},
       "xterm-256color",
       "cannot work in 'no'$'\\E'']0;PWNED'$'\\a\\E''[2J': No such file"},
      {"an option named with control bytes",
       {"--\x1b[2J"},
       "xterm-256color",
       "unknown option '--'$'\\E''[2J'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PacketDir dir;
    dir.add({.name = "KEEP.QWK"});
    Launch launch = LaunchIn(dir, c.args);
    // Each command line as the table gives it: none of them runs, and an
    // option would leave MOPKIT_FAST unread.
    launch.fast_clock = false;
    launch.term = c.term;
    launch.errors = Stream::kPipe;
    // The environment is not a column of the table but follows from the row's text. Here the
    // expected message selects it, so a row whose message starts with MOPKIT_FAST also runs with
    // the variable set to "maybe".
    if (std::string_view(c.mentioned).starts_with("MOPKIT_FAST")) {
      launch.environment = {{"MOPKIT_FAST", "maybe"}};
    }
    // This one is selected by the case's name, so renaming the row would drop the variable. With
    // it set, option parsing stops at QWK and "--version" is taken as an operand; otherwise it
    // would be found as an option even after QWK.
    if (std::string_view(c.name).find("POSIXLY_CORRECT") != std::string_view::npos) {
      launch.environment = {{"POSIXLY_CORRECT", "1"}};
    }
    PtySession session(launch);
    ExpectRefusedBeforeDrawing(session);
    EXPECT_NE(session.piped_errors().find(c.mentioned), std::string::npos)
        << session.piped_errors();
    // The rows with control bytes expect shell-style quoting, in which the byte 0x1b is shown as
    // the two characters \E. No real escape byte may therefore be left in any message.
    EXPECT_EQ(session.piped_errors().find('\x1b'), std::string::npos) << session.piped_errors();
    EXPECT_TRUE(dir.holds("KEEP.QWK"));
  }
}

// The directory as an operand, before or after the kind, is worked in as
// -C's is: the packets listed and deleted are that directory's.
TEST(Launcher, ADirectoryOperandIsWorkedIn) {
  struct Case {
    const char* name;
    std::vector<std::string> args;  // "DIR" stands for the packets' directory
  };
  const Case cases[] = {
      {"after the kind", {"qwk", "DIR"}},
      {"before it", {"DIR", "QWK"}},
      {"relative, with a slash", {"QWK", "./packets"}},
      {"relative, a directory here", {"packets", "QWK"}},
      {"after the options' end", {"--", "DIR", "qwk"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The packets' directory lies inside the working directory, and both hold a packet. If the
    // operand were ignored, the list would offer STAY.QWK in place of GO.QWK.
    test_support::TempDir here;
    const std::filesystem::path packets = here.dir("packets");
    // The temporary stream is closed at the end of the statement, so the byte is on disk before
    // the program starts.
    std::ofstream(packets / "GO.QWK") << "x";
    std::ofstream(here.path() / "STAY.QWK") << "x";
    Launch launch;
    launch.working_dir = here.path();
    for (const std::string& arg : c.args) {
      // "DIR" becomes the absolute path, and every other word is passed as it stands. The relative
      // forms resolve against working_dir, set above.
      launch.args.push_back(arg == "DIR" ? packets.string() : arg);
    }
    PtySession session(launch);
    const TerminalScreen& screen = session.screen();
    ASSERT_TRUE(TagTheFirstAndEnter(session, "GO.QWK")) << screen.dump();
    ExpectFarewellAndNormalEnd(session);
    EXPECT_FALSE(std::filesystem::exists(packets / "GO.QWK"));
    EXPECT_TRUE(std::filesystem::exists(here.path() / "STAY.QWK"));
  }
}

TEST(Launcher, RefusesAWorkingDirectoryThatWasRemoved) {
  PacketDir dir;
  const std::filesystem::path gone = dir.path() / "GONE";
  std::filesystem::create_directory(gone);
  Launch launch;
  launch.program = "/bin/sh";
  // Here $1 is the directory and $2 the binary. The shell steps into the directory, removes it
  // from under itself and then becomes the program, which so starts in a directory without a name.
  // The && chain keeps the program from running if a step before it failed.
  launch.args = {"-c", "cd \"$1\" && rmdir \"$1\" && exec \"$2\" QWK", "sh", gone.string(),
                 MopkitBinary().string()};
  launch.errors = Stream::kPipe;
  PtySession session(launch);
  ExpectRefusedBeforeDrawing(session);
}

// A path of PATH_MAX bytes or more reaches no file: the C library still
// gives the working directory's, walking up from it, but nothing below it
// could be opened.
TEST(Launcher, RefusesAWorkingDirectoryOfPathMaxOrMore) {
  struct Case {
    const char* name;
    int levels;             // of 200 bytes each
    bool exactly_path_max;  // a last level that makes the path PATH_MAX bytes long
  };
  for (const Case& c :
       {Case{"25 levels of 200 bytes", 25, false}, Case{"exactly PATH_MAX bytes", 20, true}}) {
    SCOPED_TRACE(c.name);
    PacketDir dir;
    // Each level adds 201 bytes: a name of 200 and the slash before it. With 25 levels that is
    // 5025 bytes, already past Linux's PATH_MAX of 4096.
    const size_t above = dir.path().native().size() + static_cast<size_t>(c.levels) * 201;
    // The 1 taken off is the last level's own slash. With a temporary path of 20 bytes, above is
    // 20 + 20 * 201 = 4040 and the name gets 55 bytes, which makes 4040 + 1 + 55 = 4096. The
    // temporary path must be 74 bytes or shorter, or no room is left for a name. In the other case
    // "." leaves the depth as it is.
    const std::string last = c.exactly_path_max ? std::string(PATH_MAX - above - 1, 'e') : ".";
    // Entered one by one, as no path reaches the bottom; the shell removes
    // them again.
    Launch launch;
    launch.program = "/bin/sh";
    launch.working_dir = dir.path();
    // The arguments are $1 the level's name, $2 the binary, $3 the top directory, $4 the number of
    // levels and $5 the last level. A failed setup exits with 9, which cannot pass for the
    // program's refusal with 2. The program's status is saved before the cleanup, whose commands
    // would overwrite it, and the shell climbs out by $3 before it removes the tree.
    launch.args = {"-c",
                   "i=0; while [ $i -lt \"$4\" ]; do mkdir \"$1\" && cd -P \"$1\" || exit 9; "
                   ": >A.QWK; : >B.QWK; i=$((i + 1)); done; "
                   "mkdir -p \"$5\" && cd -P \"$5\" || exit 9; "
                   "\"$2\" QWK; status=$?; cd \"$3\" && rm -rf \"$1\"; exit $status",
                   "sh",
                   std::string(200, 'd'),
                   MopkitBinary().string(),
                   dir.path().string(),
                   std::to_string(c.levels),
                   last};
    launch.errors = Stream::kPipe;
    PtySession session(launch);
    ExpectRefusedBeforeDrawing(session);
    EXPECT_NE(session.piped_errors().find("longer than the system's limit"), std::string::npos)
        << session.piped_errors();
    // Empty again: the shell got back to the top and took the whole tree away, so the temporary
    // directory can be removed by ordinary paths.
    EXPECT_EQ(dir.names(), std::vector<std::string>{});
  }
}

TEST(Launcher, MonochromeByOptionEnvironmentOrTerminal) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::vector<std::pair<std::string, std::string>> environment;
    const char* term;
    bool colour;
  };
  const Case cases[] = {
      {"colour terminal", {"QWK"}, {}, "xterm-256color", true},
      {"--mono", {"--mono", "QWK"}, {}, "xterm-256color", false},
      {"NO_COLOR set", {"QWK"}, {{"NO_COLOR", "1"}}, "xterm-256color", false},
      {"NO_COLOR empty counts as unset", {"QWK"}, {{"NO_COLOR", ""}}, "xterm-256color", true},
      {"terminal without colours", {"QWK"}, {}, "vt100", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PacketDir dir;
    dir.add({.name = "KEEP.QWK"});
    Launch launch = LaunchIn(dir, c.args);
    // An empty NO_COLOR is passed as a variable that is set but has no value, which is a different
    // thing from leaving it out, though the program must treat both alike.
    launch.environment = c.environment;
    launch.term = c.term;
    PtySession session(launch);
    ASSERT_TRUE(WaitForBanner(session)) << session.screen().dump();
    // The title bar: white on blue in colour, no colour at all on the
    // monochrome adapter.
    const Cell title = session.screen().cell(1, 2);
    // Without the letter, a blank screen would pass as monochrome, because its background is not
    // blue either.
    EXPECT_EQ(title.ch, U'M');
    // One comparison serves both kinds of case: the background must be blue exactly where the row
    // expects colour.
    EXPECT_EQ(title.background == kBlue, c.colour) << "background " << title.background;
  }
}

struct SignalCase {
  const char* name;
  int signal;  // 0: Ctrl+C typed at the terminal
  // As a shell reports it: 128 plus the signal's number, so SIGTERM, which is 15, gives 143.
  int status;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in SignalCase's namespace.
// Without it a failing case would be shown as raw bytes.
void PrintTo(const SignalCase& c, std::ostream* out) { *out << c.name; }

class EndBySignal : public testing::TestWithParam<SignalCase> {};

TEST_P(EndBySignal, DuringTheBannerEndsAtOnceAndRestoresTheTerminal) {
  const SignalCase& c = GetParam();
  PacketDir dir;
  dir.add({.name = "KEEP.QWK"});
  Launch launch = LaunchIn(dir, {"QWK"});
  launch.fast_clock = false;  // the signal comes while the banner's real pause lasts
  PtySession session(launch);
  const TerminalScreen& screen = session.screen();
  ASSERT_TRUE(WaitForBanner(session)) << screen.dump();

  if (c.signal == 0) {
    // The byte that Ctrl+C sends. With the terminal in raw mode the kernel makes no SIGINT of it,
    // so the program reads it as a key and has to end as SIGINT would end it, with 130.
    session.send("\x03");
  } else {
    session.signal(c.signal);
  }
  const auto status = session.wait_for_exit();
  ASSERT_TRUE(status) << "still running:\n" << screen.dump();
  EXPECT_EQ(status->shell_status(), c.status);
  // The width is counted in code points, because a screen cell holds a character while the
  // string's size counts UTF-8 bytes.
  EXPECT_NE(screen.text(12, 21, CodePoints(kThanks)), kThanks) << "went on to the farewell";
  EXPECT_TRUE(LeftTerminalAsFound(session));
  EXPECT_TRUE(WroteNoStrayControl(session));
  EXPECT_TRUE(dir.holds("KEEP.QWK"));
}

// The last argument names each case after its signal. GoogleTest takes only letters, digits and
// underscores in such names, hence "CtrlC" and not "Ctrl+C".
INSTANTIATE_TEST_SUITE_P(Signals, EndBySignal,
                         testing::Values(SignalCase{"SIGTERM", SIGTERM, 128 + SIGTERM},
                                         SignalCase{"SIGINT", SIGINT, 128 + SIGINT},
                                         SignalCase{"SIGHUP", SIGHUP, 128 + SIGHUP},
                                         SignalCase{"SIGQUIT", SIGQUIT, 128 + SIGQUIT},
                                         SignalCase{"CtrlC", 0, 128 + SIGINT},
                                         SignalCase{"SIGSEGV", SIGSEGV, 128 + SIGSEGV},
                                         SignalCase{"SIGABRT", SIGABRT, 128 + SIGABRT}),
                         [](const testing::TestParamInfo<SignalCase>& case_info) {
                           return std::string(case_info.param.name);
                         });

// Signals that the program has no use for end it all the same by their
// default action, with the terminal restored first.
TEST(EndBySignalAtTheList, ASignalEndingTheProgramByDefaultRestoresTheTerminal) {
  // One ordinary signal and one real-time signal, since a handler list that covers the classic
  // numbers need not reach the real-time range.
  for (const int signal : {SIGUSR1, SIGRTMIN}) {
    SCOPED_TRACE(strsignal(signal));
    PacketDir dir;
    dir.add({.name = "KEEP.QWK"});
    PtySession session(LaunchIn(dir, {"QWK"}));
    const TerminalScreen& screen = session.screen();
    ASSERT_TRUE(LaunchToList(session)) << screen.dump();

    session.signal(signal);
    const auto status = session.wait_for_exit();
    ASSERT_TRUE(status) << "still running:\n" << screen.dump();
    // shell_status() alone would not tell death by signal from a plain exit with 128 plus the
    // number. This check demands that the signal itself ended the process.
    EXPECT_FALSE(status->exited);
    EXPECT_EQ(status->shell_status(), 128 + signal);
    EXPECT_TRUE(LeftTerminalAsFound(session));
    EXPECT_TRUE(WroteNoStrayControl(session));
    EXPECT_TRUE(dir.holds("KEEP.QWK"));
  }
}

TEST(EndBySignalWhileTheTerminalDoesNotRead, SigtermEndsAtOnceAndRestoresTheModes) {
  PacketDir dir;
  dir.add({.name = "KEEP.QWK"});
  PtySession session(LaunchIn(dir, {"QWK"}));
  const TerminalScreen& screen = session.screen();
  ASSERT_TRUE(LaunchToList(session)) << screen.dump();

  // Every resize makes the program draw the whole screen again; nothing is
  // read, so its output backs up until its writes cannot go on.
  for (int i = 0; i < 300; ++i) {
    // The width changes on every turn, because setting the size a terminal already has sends no
    // SIGWINCH. The pause after it gives the program time to take each one, as several that are
    // pending at once merge into one.
    session.resize(25, i % 2 == 0 ? 81 : 80);
    usleep(10'000);
  }
  // Had the program already ended by itself, the status and the time taken below would say nothing
  // about SIGTERM.
  ASSERT_TRUE(session.running());
  const auto sent = std::chrono::steady_clock::now();
  session.signal(SIGTERM);
  // The output has to stay unread during this wait. Reading it would let the stuck write finish,
  // and the test would no longer show that the signal gets past it.
  const auto status = session.wait_for_exit_unread(std::chrono::seconds(3));
  const auto took = std::chrono::steady_clock::now() - sent;
  ASSERT_TRUE(status) << "still running 3 s after SIGTERM";
  EXPECT_EQ(status->shell_status(), 128 + SIGTERM);
  // Only the kernel's modes are compared here. Sequences that put the picture back may still be
  // stuck behind the unread output.
  EXPECT_TRUE(SameTerminalModes(session.modes_at_start(), session.modes_now()));
  EXPECT_TRUE(dir.holds("KEEP.QWK"));
  // The time goes into the test report for information. The limit that can fail the test is the 3
  // seconds above.
  RecordProperty("milliseconds_to_end",
                 static_cast<int>(std::chrono::duration_cast<milliseconds>(took).count()));
}

// Whether the terminal that read `output` would wrap at the last column.
bool AutowrapOnAfter(const std::string& output) {
  TerminalScreen probe(25, 80);
  probe.feed(output);
  // The cursor goes to row 1, column 80, and two letters follow. A fills the last column; with
  // autowrap on, B lands at row 2, column 1, and with it off B overwrites A. Row 1 is used so that
  // the wrap cannot scroll the screen.
  probe.feed("\x1b[1;80HAB");
  return probe.cell(2, 1).ch == U'B';
}

TEST(EndBySignalWhileTheTerminalDoesNotRead,
     OnceItReadsAgainTheTerminalIsRestoredAndTheRecordShown) {
  PacketDir dir;
  const std::vector<std::string> names = {"A.QWK", "B.QWK", "C.QWK", "D.QWK", "E.QWK", "F.QWK"};
  for (const std::string& name : names) dir.add({.name = name, .size = 100});
  Launch launch = LaunchIn(dir, {"QWK"});
  // The deletions' real pauses outlast the output backing up below.
  launch.fast_clock = false;
  PtySession session(launch);
  const TerminalScreen& screen = session.screen();
  ASSERT_TRUE(WaitForBanner(session)) << screen.dump();
  // The sixth row is the last packet's, so once F.QWK stands there the list is drawn far enough to
  // take keys for all six.
  ASSERT_EQ(WaitForScreen(session, kListTop + 6, kStripColumn + 1, "F.QWK"), Reached::kScreen)
      << screen.dump();
  for (size_t row = 0; row < names.size(); ++row) {
    if (row > 0) session.press(VTERM_KEY_DOWN);
    session.type(" ");
  }
  // Keys are handled in the order they were sent, so the mark on the last row means that the five
  // tags before it have been dealt with too.
  ASSERT_TRUE(session.wait_until([&] {
    return screen.cell(kListTop + 6, kStripColumn).ch == U'>';
  })) << screen.dump();
  session.press(VTERM_KEY_ENTER);
  // The first packet is gone and in the record.
  const std::string second = DeletingLine(dir, "B.QWK");
  ASSERT_TRUE(session.wait_for_text(12, CentredColumn(second), second)) << screen.dump();

  // The terminal stops reading, and the program's redraws back up until its
  // writes cannot go on.
  for (int i = 0; i < 300; ++i) {
    session.resize(25, i % 2 == 0 ? 81 : 80);
    // Half the pause of the test above, about 1.5 seconds in all, so that the output is stuck
    // while packets are still being deleted.
    usleep(5'000);
  }
  ASSERT_TRUE(session.running());
  session.signal(SIGTERM);
  const auto status = session.wait_for_exit_unread(std::chrono::seconds(3));
  ASSERT_TRUE(status) << "still running 3 s after SIGTERM";
  EXPECT_EQ(status->shell_status(), 128 + SIGTERM);

  // The terminal reads again.
  session.resize(25, 80);
  session.settle();
  EXPECT_TRUE(screen.cursor_visible());
  EXPECT_TRUE(screen.pen_is_default()) << "bold or a colour is left on";
  EXPECT_TRUE(AutowrapOnAfter(session.output()));
  EXPECT_TRUE(SameTerminalModes(session.modes_at_start(), session.modes_now()));
  // How many packets went before the signal depends on timing, so the number is taken from the
  // directory and the closing line must agree with it. A.QWK at least is gone, as B.QWK's turn had
  // come.
  const size_t deleted = names.size() - dir.names().size();
  ASSERT_GE(deleted, 1U);
  const std::string where = dir.path().string();
  // With two packets gone this reads "mopkit: deleted 2 packets (200 bytes) in " and the
  // directory, with one gone "1 packet (100 bytes)". The sum works because each file was made 100
  // bytes long.
  const std::string closing = "mopkit: deleted " + std::to_string(deleted) +
                              (deleted == 1 ? " packet (" : " packets (") +
                              std::to_string(100 * deleted) + " bytes) in " + where;
  bool shown = false;
  // The line may stand on any row, as it depends on where the restored cursor was. It has to fit
  // on one row to be found: with two packets, 41 characters come before the path, which leaves 39
  // of the 80 columns.
  for (int row = 1; row <= screen.rows(); ++row) {
    shown = shown || screen.row_text(row).starts_with(closing);
  }
  EXPECT_TRUE(shown) << "no " << closing << "\n" << screen.dump();
}

TEST(TerminalClosed, WhileTheListWaitsEndsAsAHangUpAndDeletesNothing) {
  PacketDir dir;
  dir.add({.name = "FIRST.QWK"});
  dir.add({.name = "SECOND.QWK"});
  PtySession session(LaunchIn(dir, {"QWK"}));
  const TerminalScreen& screen = session.screen();
  ASSERT_TRUE(LaunchToList(session)) << screen.dump();
  session.type(" ");
  // Waits until the tag is on the screen, so that the terminal closes with a packet truly marked
  // and not with the key still on its way.
  ASSERT_TRUE(session.wait_until([&] { return screen.cell(9, kStripColumn).ch == U'>'; }))
      << screen.dump();

  session.hang_up();
  const auto status = session.wait_for_exit();
  ASSERT_TRUE(status) << "still running after the terminal closed";
  EXPECT_EQ(status->shell_status(), 128 + SIGHUP);
  // FIRST.QWK was tagged but Enter never came, so both files must remain. The outer parentheses
  // are needed because the preprocessor would otherwise split the macro's arguments at the comma
  // inside the braces.
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"FIRST.QWK", "SECOND.QWK"}));
}

}  // namespace
}  // namespace mopkit::e2e
