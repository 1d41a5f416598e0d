// What the launcher prints after the run about the packets it was asked to
// delete, and the options that change how they go: a dry run, the trash, a
// directory to work in.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tests/e2e/screen_expectations.h"
#include "tests/support/host_files.h"
#include "tests/support/program_screens.h"
#include "tests/support/pty_session.h"
#include "tests/support/temp_dir.h"

namespace mopkit::e2e {
namespace {

namespace fs = std::filesystem;

// The rows that hold text, with their trailing blanks dropped.
std::vector<std::string> RowsWithText(const TerminalScreen& screen) {
  std::vector<std::string> rows;
  for (int row = 1; row <= screen.rows(); ++row) {
    std::string text = screen.row_text(row);
    // For a row of blanks find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole text
    // is erased and the row is left out.
    text.erase(text.find_last_not_of(' ') + 1);
    if (!text.empty()) rows.push_back(text);
  }
  return rows;
}

// The same, with a row that fills the screen's width joined to the next, as
// the terminal wrapped one line of output.
std::vector<std::string> LinesWithText(const TerminalScreen& screen) {
  std::vector<std::string> lines;
  bool continued = false;
  for (int row = 1; row <= screen.rows(); ++row) {
    std::string text = screen.row_text(row);
    // Has to be worked out before the trailing blanks are dropped, since it looks at the last
    // column. The size counts bytes, which equals columns for the ASCII text compared here.
    const bool full = text.size() == static_cast<size_t>(screen.columns()) && text.back() != ' ';
    text.erase(text.find_last_not_of(' ') + 1);
    // Output of 100 characters on 80 columns fills one row and puts 20 characters in the next; the
    // two become one line again. A full row has always put something in the list first, so back()
    // has an element to return.
    if (continued) {
      lines.back() += text;
    } else if (!text.empty()) {
      lines.push_back(text);
    }
    continued = full;
  }
  return lines;
}

// One run of the three-packet test: the options and environment it gets, and the lines and files
// it must leave. The defaults stand for a run that starts in the packets' directory, prints its
// record on the terminal and uses no trash, so a case names only what differs.
struct RecordCase {
  const char* name;
  std::vector<std::string> options;
  // What the record's lines say was done, and what is left in the directory.
  const char* verb;
  // In sorted order, because it is compared with what names() returns.
  std::vector<std::string> left;
  bool printed = true;
  bool trashed = false;
  bool from_elsewhere = false;  // started in another directory, given by -C
  std::vector<std::pair<std::string, std::string>> environment = {};
  // Where standard output goes: the terminal, a pipe, or a file (with the
  // screen on /dev/tty, the pseudo-terminal).
  Stream output = Stream::kTerminal;
  // The redirection is made by a shell that starts the program, so the output member above keeps
  // its default in such a case.
  bool into_a_file = false;
};

// A line end closes a line and opens no new one: "a\nb\n" gives a and b without an empty third,
// and an empty text gives no lines.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  for (size_t at = 0; at < text.size();) {
    const size_t end = text.find('\n', at);
    // Without a final line end, end is npos. The length end - at is then at least what is left,
    // and substr stops at the end of the text.
    lines.push_back(text.substr(at, end - at));
    at = end == std::string::npos ? text.size() : end + 1;
  }
  return lines;
}

class Record : public ::testing::TestWithParam<RecordCase> {};

// Three packets, the first and the third tagged, then Enter.
TEST_P(Record, TwoOfThreeTaggedPackets) {
  const RecordCase& c = GetParam();
  PacketDir dir;
  for (const char* name : {"A.QWK", "B.QWK", "C.QWK"}) dir.add({.name = name, .size = 100});
  test_support::TempDir elsewhere;
  test_support::TempDir data_home;
  Launch launch = LaunchIn(dir, c.options);
  launch.args.push_back("QWK");
  launch.environment = c.environment;
  // The trash is looked for under this directory. An empty one of its own keeps each case away
  // from the user's real trash and lets the checks below start from nothing. It is added after the
  // assignment, which would have dropped it.
  launch.environment.emplace_back("XDG_DATA_HOME", data_home.path().string());
  if (c.from_elsewhere) {
    launch.working_dir = elsewhere.path();
    // The program starts in a directory without packets, so it can find them only by way of -C.
    launch.args.insert(launch.args.begin(), {"-C", dir.path().string()});
  }
  launch.output = c.output;
  const fs::path record_file = elsewhere.path() / "record.txt";
  if (c.into_a_file) {
    // The shell takes the program's path as $0 and all that follows as its arguments. This goes in
    // front last, so that a -C put in before stays behind --fast and reaches the program. With
    // exec the program takes the shell's place, so the pid and the exit status that the session
    // sees are the program's own.
    launch.args.insert(launch.args.begin(), {"-c", "exec \"$0\" \"$@\" >" + record_file.string(),
                                             MopkitBinary().string(), "--fast"});
    launch.program = "/bin/sh";
  }
  PtySession session(launch);
  const TerminalScreen& screen = session.screen();
  ASSERT_TRUE(LaunchToList(session)) << screen.dump();
  // The third name on the screen shows that the list is filled before the first key is sent.
  ASSERT_TRUE(session.wait_for_text(kListTop + 3, kStripColumn + 1, "C.QWK")) << screen.dump();
  session.type(" ");
  session.press(VTERM_KEY_DOWN);
  session.press(VTERM_KEY_DOWN);
  session.type(" ");
  // Keys are taken in order, so once the mark of the last one is on the screen the earlier ones
  // have been handled too.
  ASSERT_TRUE(session.wait_until([&] {
    return screen.cell(kListTop + 3, kStripColumn).ch == U'>';
  })) << screen.dump();
  session.press(VTERM_KEY_ENTER);
  const auto status = session.wait_for_exit();
  ASSERT_TRUE(status) << "still running:\n" << screen.dump();
  EXPECT_EQ(status->shell_status(), 0);
  EXPECT_TRUE(LeftTerminalAsFound(session));

  const std::string where = dir.path().string();
  const std::string verb = c.verb;
  // Stays empty for the quiet run, and the screen must then hold no text at all.
  std::vector<std::string> expected;
  if (c.printed) {
    // One line for each tagged packet in the order of the list, then the total: two packets of 100
    // bytes make 200. The untagged B.QWK is not mentioned.
    expected = {"mopkit: " + verb + " " + where + "/A.QWK (100 bytes)",
                "mopkit: " + verb + " " + where + "/C.QWK (100 bytes)",
                "mopkit: " + verb + " 2 packets (200 bytes) in " + where};
  }
  if (c.output == Stream::kPipe || c.into_a_file) {
    // The screen drawn on the terminal, the record where it was sent, plain.
    const std::string record =
        c.into_a_file ? test_support::ReadHostFile(record_file) : session.piped_output();
    // An escape byte would mean that colours or cursor moves had got into a record that is meant
    // for a pipe or a file.
    EXPECT_EQ(record.find('\x1b'), std::string::npos) << record;
    if (!expected.empty()) {
      EXPECT_EQ(Lines(record), expected) << record;
    }
    EXPECT_EQ(RowsWithText(screen), std::vector<std::string>{}) << screen.dump();
    // A blank screen at the end would also be what a program leaves that never drew. More than
    // 1000 bytes of output show that the list was drawn there and then cleared.
    EXPECT_GT(session.output().size(), 1000U) << "drew nothing on the terminal";
  } else {
    EXPECT_EQ(RowsWithText(screen), expected) << screen.dump();
  }
  EXPECT_EQ(dir.names(), c.left);
  if (c.trashed) {
    // A trashed packet is two files: the packet itself under files, and a description of the same
    // name with .trashinfo added under info.
    for (const char* name : {"A.QWK", "C.QWK"}) {
      EXPECT_TRUE(data_home.exists(std::string("Trash/files/") + name)) << name;
      EXPECT_TRUE(data_home.exists(std::string("Trash/info/") + name + ".trashinfo")) << name;
    }
  } else {
    EXPECT_FALSE(data_home.exists("Trash/files/A.QWK"));
  }
}

// The quiet run prints nothing, but -nq still prints, as the record is all that a dry run yields.
// Dry runs leave all three packets in place. In the variable 1 and yes turn the trash on, 0 and
// off leave it off, and --no-trash on the command line wins over a variable that asks for it.
INSTANTIATE_TEST_SUITE_P(Options, Record,
                         ::testing::Values(RecordCase{.name = "deleted",
                                                      .options = {},
                                                      .verb = "deleted",
                                                      .left = {"B.QWK"}},
                                           RecordCase{.name = "quiet",
                                                      .options = {"-q"},
                                                      .verb = "deleted",
                                                      .left = {"B.QWK"},
                                                      .printed = false},
                                           RecordCase{.name = "dry_run_even_quiet",
                                                      .options = {"-nq"},
                                                      .verb = "would delete",
                                                      .left = {"A.QWK", "B.QWK", "C.QWK"}},
                                           RecordCase{.name = "trash",
                                                      .options = {"--trash"},
                                                      .verb = "trashed",
                                                      .left = {"B.QWK"},
                                                      .trashed = true},
                                           RecordCase{.name = "trash_by_the_environment",
                                                      .options = {},
                                                      .verb = "trashed",
                                                      .left = {"B.QWK"},
                                                      .trashed = true,
                                                      .environment = {{"MOPKIT_TRASH", "1"}}},
                                           RecordCase{.name = "trash_by_yes",
                                                      .options = {},
                                                      .verb = "trashed",
                                                      .left = {"B.QWK"},
                                                      .trashed = true,
                                                      .environment = {{"MOPKIT_TRASH", "yes"}}},
                                           RecordCase{.name = "no_trash_by_zero",
                                                      .options = {},
                                                      .verb = "deleted",
                                                      .left = {"B.QWK"},
                                                      .environment = {{"MOPKIT_TRASH", "0"}}},
                                           RecordCase{.name = "no_trash_by_off",
                                                      .options = {},
                                                      .verb = "deleted",
                                                      .left = {"B.QWK"},
                                                      .environment = {{"MOPKIT_TRASH", "off"}}},
                                           RecordCase{.name = "no_trash_over_the_environment",
                                                      .options = {"--no-trash"},
                                                      .verb = "deleted",
                                                      .left = {"B.QWK"},
                                                      .environment = {{"MOPKIT_TRASH", "1"}}},
                                           RecordCase{.name = "directory_given",
                                                      .options = {},
                                                      .verb = "deleted",
                                                      .left = {"B.QWK"},
                                                      .from_elsewhere = true},
                                           RecordCase{.name = "dry_run_into_a_pipe",
                                                      .options = {"-n"},
                                                      .verb = "would delete",
                                                      .left = {"A.QWK", "B.QWK", "C.QWK"},
                                                      .output = Stream::kPipe},
                                           RecordCase{.name = "into_a_file",
                                                      .options = {},
                                                      .verb = "deleted",
                                                      .left = {"B.QWK"},
                                                      .into_a_file = true}),
                         [](const testing::TestParamInfo<RecordCase>& case_info) {
                           // This becomes part of the test's name, where the test library takes
                           // only letters, digits and underscores; hence names such as
                           // dry_run_even_quiet.
                           return std::string(case_info.param.name);
                         });

// -q leaves out what went, never what was kept: a script under set -e
// learns why it stopped.
TEST(QuietRecord, KeepsTheKeptLinesOnStandardError) {
  struct Case {
    const char* name;
    std::vector<std::string> options;
    bool read_only;
    std::string out;  // with DIR for the directory
    std::string errors;
    int status;
  };
  // A read-only packet is kept even though it was tagged, and one kept packet is enough for status
  // 1, in a dry run as well. Under -q the kept line moves to standard error, but with -n added the
  // whole record stays on standard output and standard error is empty.
  const Case cases[] = {
      {"a kept packet", {"-q"}, true, "", "mopkit: kept DIR/A.QWK (100 bytes): read-only\n", 1},
      {"all gone", {"-q"}, false, "", "", 0},
      {"a dry run's record stays whole",
       {"-q", "-n"},
       true,
       "mopkit: kept DIR/A.QWK (100 bytes): read-only\nmopkit: would delete 0 packets in DIR, "
       "kept 1\n",
       "",
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PacketDir dir;
    dir.add({.name = "A.QWK", .size = 100, .read_only = c.read_only});
    Launch launch = LaunchIn(dir, c.options);
    launch.args.push_back("QWK");
    launch.output = Stream::kPipe;
    launch.errors = Stream::kPipe;
    PtySession session(launch);
    const TerminalScreen& screen = session.screen();
    ASSERT_TRUE(TagTheFirstAndEnter(session, "A.QWK")) << screen.dump();
    const auto status = session.wait_for_exit();
    ASSERT_TRUE(status) << screen.dump();
    EXPECT_EQ(status->shell_status(), c.status);
    // The directory gets its name when the test runs, so the expected texts carry DIR and the path
    // is put in here. The search is repeated because a text can hold it twice, as the dry run's
    // does.
    const auto in_dir = [&](std::string text) {
      for (size_t at; (at = text.find("DIR")) != std::string::npos;) {
        text.replace(at, 3, dir.path().string());
      }
      return text;
    };
    EXPECT_EQ(session.piped_output(), in_dir(c.out));
    EXPECT_EQ(session.piped_errors(), in_dir(c.errors));
  }
}

// The record's names follow the locale's character set, as ls quotes them;
// nothing else does.
TEST(RecordQuoting, FollowsTheCharacterSetOfTheLocale) {
  struct Case {
    const char* locale;
    std::string shown;
  };
  // DIR stands for the packets' directory.
  for (const Case& c :
       {Case{"C.UTF-8", "DIR/na\xC3\xAFve.qwk"}, Case{"C", "'DIR/na'$'\\303\\257''ve.qwk'"},
        Case{"POSIX", "'DIR/na'$'\\303\\257''ve.qwk'"}}) {
    SCOPED_TRACE(c.locale);
    PacketDir dir;
    dir.add({.name = "na\xC3\xAFve.qwk", .size = 1});
    Launch launch = LaunchIn(dir, {"QWK"});
    // LC_ALL outranks LANG and the other LC_ variables, so the locale of the machine that runs the
    // test has no influence.
    launch.environment = {{"LC_ALL", c.locale}};
    launch.output = Stream::kPipe;
    PtySession session(launch);
    const TerminalScreen& screen = session.screen();
    ASSERT_EQ(WaitForScreen(session, kListTop, 18, kListTitle), Reached::kScreen) << screen.dump();
    session.type(" ");
    ASSERT_TRUE(session.wait_until([&] {
      return screen.cell(kListTop + 1, kStripColumn).ch == U'>';
    })) << screen.dump();
    session.press(VTERM_KEY_ENTER);
    ASSERT_TRUE(session.wait_for_exit()) << screen.dump();
    std::string shown = c.shown;
    shown.replace(shown.find("DIR"), 3, dir.path().string());
    // The total follows on a line of its own, so only the first line is compared. The file holds a
    // single byte, which also shows the singular "byte".
    EXPECT_EQ(Lines(session.piped_output()).front(), "mopkit: deleted " + shown + " (1 byte)");
  }
}

// On standard error the kept lines come first, then the packets the list
// could not hold.
TEST(QuietRecord, TheKeptLinesComeBeforeThePacketsNotListed) {
  PacketDir dir;
  // The first name in the list's order, so it is the row that gets tagged. With the 299 packets
  // from 1001 to 1299 there are 300; the list holds 255, and 45 are left over.
  dir.add({.name = "P1000.QWK", .size = 100, .read_only = true});
  for (int number = 1001; number < 1300; ++number) {
    dir.add({.name = "P" + std::to_string(number) + ".QWK"});
  }
  Launch launch = LaunchIn(dir, {"-q", "QWK"});
  launch.output = Stream::kPipe;
  launch.errors = Stream::kPipe;
  PtySession session(launch);
  const TerminalScreen& screen = session.screen();
  ASSERT_TRUE(TagTheFirstAndEnter(session, "P1000.QWK")) << screen.dump();
  ASSERT_TRUE(session.wait_for_exit()) << screen.dump();
  EXPECT_EQ(session.piped_output(), "");
  // The text is compared as a whole, which fixes the order of the two lines and shows that nothing
  // else was written.
  EXPECT_EQ(session.piped_errors(), "mopkit: kept " + dir.path().string() +
                                        "/P1000.QWK (100 bytes): read-only\n"
                                        "mopkit: 45 more matching packets were not listed\n");
}

// Ctrl+C while the second packet is being deleted: the record holds what was
// done up to then, and nothing else.
TEST(RecordAfterCtrlC, HoldsTheDeletesDoneBeforeIt) {
  PacketDir dir;
  for (const char* name : {"A.QWK", "C.QWK"}) dir.add({.name = name, .size = 100});
  Launch launch = LaunchIn(dir, {"QWK"});
  launch.fast_clock = false;  // Ctrl+C comes while the second deletion's real pause lasts
  PtySession session(launch);
  const TerminalScreen& screen = session.screen();
  ASSERT_TRUE(LaunchToList(session)) << screen.dump();
  ASSERT_TRUE(session.wait_for_text(kListTop + 2, kStripColumn + 1, "C.QWK")) << screen.dump();
  ASSERT_TRUE(TagTheFirstTwo(session)) << screen.dump();
  session.press(VTERM_KEY_ENTER);
  // This line on the screen means that the program has got to the second packet, so the deletion
  // of A.QWK is behind it.
  const std::string second = DeletingLine(dir, "C.QWK");
  ASSERT_TRUE(session.wait_for_text(12, CentredColumn(second), second)) << screen.dump();
  session.send("\x03");
  const auto status = session.wait_for_exit();
  ASSERT_TRUE(status) << "still running:\n" << screen.dump();
  EXPECT_EQ(status->shell_status(), 128 + SIGINT);
  EXPECT_TRUE(LeftTerminalAsFound(session));

  const std::vector<std::string> rows = RowsWithText(screen);
  // The last two rows are read below, and going back two from the end needs at least that many.
  ASSERT_GE(rows.size(), 2U) << screen.dump();
  const std::string where = dir.path().string();
  // Ctrl+C may come before or after the file of C.QWK is gone, and the directory tells which. If
  // it is still there, the last packet in the record is A.QWK and the total is 1 packet of 100
  // bytes; if not, it is C.QWK, with 2 packets of 200 bytes. The text is cut at the bracket, so
  // the size is left out of this comparison.
  EXPECT_EQ(rows.end()[-2].substr(0, rows.end()[-2].find(" (")),
            "mopkit: deleted " + where + "/" + (dir.holds("C.QWK") ? "A.QWK" : "C.QWK"))
      << screen.dump();
  const int deleted = dir.holds("C.QWK") ? 1 : 2;
  EXPECT_EQ(rows.back(),
            "mopkit: deleted " + std::to_string(deleted) +
                (deleted == 1 ? " packet (100 bytes) in " : " packets (200 bytes) in ") + where)
      << screen.dump();
  EXPECT_FALSE(dir.holds("A.QWK"));
}

// A hang-up while the second packet is being deleted: no terminal is left
// to read the record, but the pipe it was sent to still takes it.
TEST(RecordAfterAHangUp, StillGoesToAPipe) {
  PacketDir dir;
  for (const char* name : {"A.QWK", "C.QWK"}) dir.add({.name = name, .size = 100});
  Launch launch = LaunchIn(dir, {"QWK"});
  launch.output = Stream::kPipe;
  launch.fast_clock = false;  // the hang-up comes while the second deletion's real pause lasts
  PtySession session(launch);
  const TerminalScreen& screen = session.screen();
  ASSERT_EQ(WaitForScreen(session, kListTop + 2, kStripColumn + 1, "C.QWK"), Reached::kScreen)
      << screen.dump();
  ASSERT_TRUE(TagTheFirstTwo(session)) << screen.dump();
  session.press(VTERM_KEY_ENTER);
  const std::string second = DeletingLine(dir, "C.QWK");
  ASSERT_TRUE(session.wait_for_text(12, CentredColumn(second), second)) << screen.dump();
  // From here on the record can be read from the pipe alone, so the checks below no longer show
  // the screen when they fail.
  session.hang_up();
  const auto status = session.wait_for_exit();
  ASSERT_TRUE(status);
  EXPECT_EQ(status->shell_status(), 128 + SIGHUP);
  const std::vector<std::string> lines = Lines(session.piped_output());
  ASSERT_FALSE(lines.empty()) << "no record";
  // The first deletion was over before the hang-up, so this line is certain.
  EXPECT_EQ(lines.front(), "mopkit: deleted " + dir.path().string() + "/A.QWK (100 bytes)");
  // How many packets the last line counts depends on whether the second deletion was finished, so
  // only its beginning is compared.
  EXPECT_TRUE(lines.back().starts_with("mopkit: deleted ")) << lines.back();
}

TEST(TrashVariable, AValueItCannotReadIsRefused) {
  PacketDir dir;
  dir.add({.name = "KEEP.QWK"});
  Launch launch = LaunchIn(dir, {"QWK"});
  launch.environment = {{"MOPKIT_TRASH", "maybe"}};
  launch.errors = Stream::kPipe;
  PtySession session(launch);
  const auto status = session.wait_for_exit();
  ASSERT_TRUE(status);
  // Status 2 stands for a refusal to start. Status 1 is left to runs that did their work but kept
  // a packet or could not write the record.
  EXPECT_EQ(status->shell_status(), 2);
  EXPECT_TRUE(session.piped_errors().starts_with("mopkit: MOPKIT_TRASH is maybe; it must be "))
      << session.piped_errors();
  // Nothing at all went to the terminal, so the refusal came before the first drawing and there
  // was no screen to restore.
  EXPECT_EQ(session.output(), "");
  EXPECT_TRUE(dir.holds("KEEP.QWK"));
}

// A record that cannot be written is an error; the deletes still happen.
TEST(RecordNotWritten, EndsWithStatusOneAndSaysSo) {
  PacketDir dir;
  dir.add({.name = "A.QWK", .size = 100});
  Launch launch = LaunchIn(dir, {"QWK"});
  // The shell opens /dev/full as standard output, where a write fails with ENOSPC; its text is the
  // reason given in the message expected below. The screen is not affected, because it is drawn on
  // the terminal.
  launch.args.insert(launch.args.begin(),
                     {"-c", "exec \"$0\" \"$@\" >/dev/full", MopkitBinary().string(), "--fast"});
  launch.program = "/bin/sh";
  launch.errors = Stream::kPipe;
  PtySession session(launch);
  const TerminalScreen& screen = session.screen();
  ASSERT_TRUE(TagTheFirstAndEnter(session, "A.QWK")) << screen.dump();
  const auto status = session.wait_for_exit();
  ASSERT_TRUE(status) << screen.dump();
  EXPECT_EQ(status->shell_status(), 1);
  EXPECT_EQ(session.piped_errors(), "mopkit: cannot write the record: No space left on device\n");
  EXPECT_FALSE(dir.holds("A.QWK"));
  EXPECT_TRUE(LeftTerminalAsFound(session));
}

// With --fast every pause takes a tenth of its time: a second per packet
// becomes a tenth of one.
TEST(FastClock, TheDeletingScreensComeTenTimesAsFast) {
  PacketDir dir;
  for (const char* name : {"A.QWK", "B.QWK", "C.QWK"}) dir.add({.name = name, .size = 100});
  PtySession session(LaunchIn(dir, {"--fast", "QWK"}));
  const TerminalScreen& screen = session.screen();
  ASSERT_EQ(WaitForScreen(session, kListTop + 3, kStripColumn + 1, "C.QWK"), Reached::kScreen)
      << screen.dump();
  for (int row = 1; row <= 3; ++row) {
    // The bar starts on the first row, so Down is needed before the second and the third only.
    // Each mark is awaited before the next key is sent.
    if (row > 1) session.press(VTERM_KEY_DOWN);
    session.type(" ");
    ASSERT_TRUE(session.wait_until([&] {
      return screen.cell(kListTop + row, kStripColumn).ch == U'>';
    })) << screen.dump();
  }
  session.press(VTERM_KEY_ENTER);
  const std::string second = DeletingLine(dir, "B.QWK");
  const std::string third = DeletingLine(dir, "C.QWK");
  ASSERT_TRUE(session.wait_for_text(12, CentredColumn(second), second)) << screen.dump();
  // The clock runs from the second packet's line to the third's, so it measures the time of one
  // packet and leaves out the start of the program and the work on the list.
  const auto shown = std::chrono::steady_clock::now();
  ASSERT_TRUE(session.wait_for_text(12, CentredColumn(third), third)) << screen.dump();
  const auto gap = std::chrono::steady_clock::now() - shown;
  // About 0.1 s; far from the 1 s of the real clock even on a loaded machine.
  EXPECT_LT(gap, std::chrono::milliseconds(600));
  // The lower limit catches a run that makes no pause at all; it is half of the expected 100 ms.
  EXPECT_GT(gap, std::chrono::milliseconds(50));
  const auto status = session.wait_for_exit();
  ASSERT_TRUE(status) << screen.dump();
  EXPECT_EQ(status->shell_status(), 0);
  EXPECT_TRUE(dir.names().empty());
}

// One way in which the packets' directory disappears while the list is on the screen. The function
// is a plain pointer, so the lambdas given for it cannot capture and get both paths as arguments.
struct GoneCase {
  const char* what;
  bool given_by_option;  // started elsewhere, the directory given by -C
  // Takes the listed directory away while the list waits; `away` is a
  // directory of its own to move it into.
  void (*take_away)(const fs::path& listed, const fs::path& away);
};

class RecordOfADirectoryGoneAway : public ::testing::TestWithParam<GoneCase> {};

// Both packets tagged, the directory taken away, then Enter: both are kept,
// and the record says so of each, as they were listed, and counts them.
TEST_P(RecordOfADirectoryGoneAway, ListsEveryTaggedPacketAsKeptAndCountsThem) {
  const GoneCase& c = GetParam();
  PacketDir dir;
  for (const char* name : {"A.QWK", "C.QWK"}) dir.add({.name = name, .size = 100});
  test_support::TempDir away;
  Launch launch = LaunchIn(dir, {"QWK"});
  // Here the program is started in a directory that stays, and only the one named by -C goes. In
  // the other case the directory that the program was started in is itself moved.
  if (c.given_by_option) {
    launch.working_dir = away.path();
    launch.args.insert(launch.args.begin(), {"-C", dir.path().string()});
  }
  PtySession session(launch);
  const TerminalScreen& screen = session.screen();
  ASSERT_TRUE(LaunchToList(session)) << screen.dump();
  ASSERT_TRUE(session.wait_for_text(kListTop + 2, kStripColumn + 1, "C.QWK")) << screen.dump();
  ASSERT_TRUE(TagTheFirstTwo(session)) << screen.dump();
  // Has to come after both tags and before Enter: the packets are then listed and chosen, and the
  // deletion is the first step to find the directory gone.
  c.take_away(dir.path(), away.path());
  session.press(VTERM_KEY_ENTER);
  const auto status = session.wait_for_exit();
  ASSERT_TRUE(status) << "still running:\n" << screen.dump();
  // An exit and its code are checked apart, so that an end by a signal is reported as one.
  EXPECT_TRUE(status->exited) << "ended by signal " << status->signal;
  EXPECT_EQ(status->code, 1) << "kept packets end with status 1";
  EXPECT_TRUE(LeftTerminalAsFound(session));

  const std::string where = dir.path().string();
  const std::string why = " (100 bytes): its directory is not there any more";
  // Below /tmp a kept line comes to 81 characters, one more than a row of 80 columns holds, so
  // wrapped rows are joined before they are compared.
  EXPECT_EQ(LinesWithText(screen),
            (std::vector<std::string>{"mopkit: kept " + where + "/A.QWK" + why,
                                      "mopkit: kept " + where + "/C.QWK" + why,
                                      "mopkit: deleted 0 packets in " + where + ", kept 2"}))
      << screen.dump();
  // True for the renamed case only. A working directory follows its directory through a rename, so
  // a deletion by bare name would still reach the packets in their new place; both must be there.
  if (away.exists("moved")) {
    EXPECT_TRUE(away.exists("moved/A.QWK") && away.exists("moved/C.QWK"));
  }
}

INSTANTIATE_TEST_SUITE_P(Ways, RecordOfADirectoryGoneAway,
                         ::testing::Values(GoneCase{"renamed_away", false,
                                                    [](const fs::path& listed,
                                                       const fs::path& away) {
                                                      // A rename takes the packets along unchanged, so
                                                      // they can be looked for afterwards. It works only
                                                      // within one file system.
                                                      fs::rename(listed, away / "moved");
                                                    }},
                                           GoneCase{"given_by_option_and_removed", true,
                                                    [](const fs::path& listed, const fs::path&) {
                                                      fs::remove_all(listed);
                                                    }}),
                         [](const testing::TestParamInfo<GoneCase>& case_info) {
                           return std::string(case_info.param.what);
                         });

TEST(DirectoryOption, ADirectoryThatCannotBeEnteredIsRefused) {
  PacketDir dir;
  // Neither of the two levels exists in the fresh directory, so entering the path is bound to
  // fail.
  Launch launch = LaunchIn(dir, {"-C", (dir.path() / "no" / "such").string(), "QWK"});
  launch.errors = Stream::kPipe;
  PtySession session(launch);
  const auto status = session.wait_for_exit();
  ASSERT_TRUE(status);
  EXPECT_EQ(status->shell_status(), 2);
  // Only the opening words are looked for; what the message says after them is left open.
  EXPECT_NE(session.piped_errors().find("mopkit: cannot work in "), std::string::npos)
      << session.piped_errors();
}

}  // namespace
}  // namespace mopkit::e2e
