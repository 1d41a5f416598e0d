// The rows below the picture on a terminal tall enough for them: the packet
// under the bar by its host name and what it holds, what is tagged, and the
// packets the list could not hold.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/screen_expectations.h"
#include "tests/support/packet_fixtures.h"
#include "tests/support/program_screens.h"
#include "tests/support/pty_session.h"

namespace mopkit::e2e {
namespace {

namespace fs = std::filesystem;

constexpr int kTallRows = 30;
// Both rows lie below the 25 rows of the picture; a terminal of 26 rows has room for the first of
// them only.
constexpr int kStatusRow = 26;
constexpr int kPacketRow = 27;

// A QWK packet from the board MYBBS with messages of these block counts.
std::string Qwk(const std::string& board, const std::vector<unsigned>& blocks) {
  using test_support::ArchiveEntry;
  return test_support::ZipArchive(
      {ArchiveEntry{"CONTROL.DAT", test_support::ControlDat(board, "MYBBS", "01-02-2024,10:00:00")},
       ArchiveEntry{"MESSAGES.DAT", test_support::MessagesDat(blocks), true}});
}

// The stream is a temporary, so it is flushed and closed when the statement ends. The file is
// complete before Touch sets its time or a program is started on it.
void Write(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Sets a file's modification time, as a mail reader left it.
void Touch(const fs::path& path, int year, int month, int day, int hour, int minute) {
  tm local{};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_isdst = -1;
  const timespec times[2] = {{mktime(&local), 0}, {mktime(&local), 0}};
  // ASSERT_EQ returns from this function alone: a failure here marks the test as failed but does
  // not stop the caller.
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// A file of /proc/PID for every process that runs now, by its pid.
std::vector<std::pair<pid_t, std::string>> ProcessFiles(const char* file) {
  std::vector<std::pair<pid_t, std::string>> files;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    // Names such as self or meminfo are no processes, and stoi would throw on them.
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    // A process can end between the listing and this open. Its text is then empty, which neither
    // of the callers takes for a match.
    std::ifstream in(entry.path() / file, std::ios::binary);
    files.emplace_back(static_cast<pid_t>(std::stoi(name)),
                       std::string{std::istreambuf_iterator<char>(in), {}});
  }
  return files;
}

// Every packet reader process that the program with this pid started and
// that still runs.
int ReadersOf(pid_t parent) {
  int found = 0;
  for (const auto& [pid, line] : ProcessFiles("cmdline")) {
    // The arguments in cmdline each end with a NUL, so the last one is compared whole: parent 123
    // does not match a reader whose last argument is 4123. The reader is known by this argument
    // and not by its parent in stat, so one that outlived the program and got a new parent is
    // still counted.
    if (line.find("mopkit-packet-reader") != std::string::npos &&
        line.ends_with('\0' + std::to_string(parent) + '\0')) {
      ++found;
    }
  }
  return found;
}

// A row's text, without the blanks after it; a wide character once.
std::string Row(const TerminalScreen& screen, int row) {
  std::u32string text;
  for (int column = 1; column <= screen.columns(); ++column) {
    const char32_t ch = screen.cell(row, column).ch;
    if (ch <= 0x10FFFF) text += ch;  // not the second half of a wide character
  }
  while (!text.empty() && text.back() == U' ') text.pop_back();
  return EncodeUtf8(text);
}

// Wide enough for a whole description.
Launch TallLaunch(const PacketDir& dir, std::vector<std::string> args = {"QWK"}) {
  Launch launch = LaunchIn(dir, std::move(args));
  launch.rows = kTallRows;
  launch.columns = 160;
  return launch;
}

// Rows 26 to the last are blank after the end, and no reader is left.
void ExpectRowsGoneAndNoReader(PtySession& session) {
  const TerminalScreen& screen = session.screen();
  for (int row = kStatusRow; row <= screen.rows(); ++row) {
    EXPECT_TRUE(IsBlank(screen, row, 1, screen.columns(), kBlack)) << "row " << row << "\n"
                                                                   << screen.dump();
  }
  // The pid serves after the exit as well, because a reader carries it in its own arguments.
  EXPECT_EQ(ReadersOf(session.pid()), 0);
}

// Two packets that differ in board, date and number of messages, so that text left over from one
// cannot pass for the other. The block counts {1, 2, 5} make three messages, {1} makes one. The
// times are set because the tests compare them with what the row shows.
struct TwoBoards {
  TwoBoards() {
    Write(dir.path() / "mybbs-2024-01-01.qwk", Qwk("MY BBS", {1, 2, 5}));
    Write(dir.path() / "mybbs-2024-02-01.qwk", Qwk("OTHER BOARD", {1}));
    Touch(dir.path() / "mybbs-2024-01-01.qwk", 2024, 1, 1, 9, 5);
    Touch(dir.path() / "mybbs-2024-02-01.qwk", 2024, 2, 1, 21, 30);
  }
  // The length of the archive is read back from the disk, so the tests hold no number that depends
  // on how the fixture packs it.
  std::string size(const char* name) const {
    return std::to_string(fs::file_size(dir.path() / name)) + " bytes";
  }
  PacketDir dir;
};

TEST(PacketRow, TheDescriptionFollowsTheBarAndTheCountFollowsTheTags) {
  TwoBoards packets;
  PtySession session(TallLaunch(packets.dir));
  const TerminalScreen& screen = session.screen();
  const std::string first = "mybbs-2024-01-01.qwk · " + packets.size("mybbs-2024-01-01.qwk") +
                            " · 2024-01-01 09:05 · MY BBS (MYBBS), 01-02-2024, 3 messages";
  // A reader process supplies the description, so the row is polled until the whole text is there.
  ASSERT_TRUE(session.wait_until([&] { return Row(screen, kPacketRow).starts_with(first); }))
      << screen.dump();
  EXPECT_TRUE(Row(screen, kPacketRow).ends_with(" · nothing tagged")) << screen.dump();
  EXPECT_TRUE(screen.cell(kPacketRow, 1).default_colours);

  session.press(VTERM_KEY_DOWN);
  ASSERT_TRUE(session.wait_until([&] {
    return Row(screen, kPacketRow).starts_with("mybbs-2024-02-01.qwk · ") &&
           Row(screen, kPacketRow).find("OTHER BOARD (MYBBS)") != std::string::npos;
  })) << screen.dump();
  EXPECT_NE(Row(screen, kPacketRow).find("2024-02-01 21:30"), std::string::npos);

  // Space leaves the bar where it is. The second packet is tagged, then Up and Space tag the
  // first, so the row describes the first packet while its count covers both.
  session.type(" ");
  session.press(VTERM_KEY_UP);
  session.type(" ");
  const auto total = fs::file_size(packets.dir.path() / "mybbs-2024-01-01.qwk") +
                     fs::file_size(packets.dir.path() / "mybbs-2024-02-01.qwk");
  const std::string tagged = " · 2 tagged, " + std::to_string(total) + " bytes";
  ASSERT_TRUE(session.wait_until([&] {
    return Row(screen, kPacketRow).starts_with("mybbs-2024-01-01.qwk") &&
           Row(screen, kPacketRow).ends_with(tagged);
  })) << screen.dump();

  // On 80 columns the description gives way to what is tagged.
  session.resize(kTallRows, 80);
  // Both ends of the row have to survive the narrower screen: the name in front and the tags at
  // the end, with an ellipsis where the description was cut.
  ASSERT_TRUE(session.wait_until([&] {
    const std::string row = Row(screen, kPacketRow);
    return row.starts_with("mybbs-2024-01-01.qwk") && row.ends_with("\u2026" + tagged);
  })) << screen.dump();

  session.press(VTERM_KEY_ENTER);
  ExpectFarewellAndNormalEnd(session);
  ExpectRowsGoneAndNoReader(session);
  EXPECT_TRUE(packets.dir.names().empty());
}

// Keys typed ahead are taken as they come, whatever is being read: the
// bar never rests, and what the keys tag is what goes.
TEST(PacketRow, KeysTypedAheadGoStraightThrough) {
  TwoBoards packets;
  PtySession session(TallLaunch(packets.dir));
  const TerminalScreen& screen = session.screen();
  // Waits for the list's title and not for the packet row, so a reader may still be busy when the
  // keys arrive.
  ASSERT_EQ(WaitForScreen(session, kListTop, 18, kListTitle), Reached::kScreen) << screen.dump();
  session.send("\x1b[B \r");  // Down, Space, Enter in one read
  ExpectFarewellAndNormalEnd(session);
  ExpectRowsGoneAndNoReader(session);
  // Down moved the bar off the January packet before Space, so only the February one was tagged
  // and deleted.
  EXPECT_EQ(packets.dir.names(), std::vector<std::string>{"mybbs-2024-01-01.qwk"});
}

TEST(PacketRow, DamagedAndOddPacketsAreSaidSoAndAPipeNamedLikeOneIsNeverOpened) {
  PacketDir dir;
  // The text is 25 bytes long, the size that the row is expected to give.
  Write(dir.path() / "a.qwk", "this is no archive at all");
  Write(dir.path() / "b.qwk", Qwk("MY BBS", {1, 2}));
  // A plain open of a FIFO for reading blocks until somebody writes, and nobody does here, so a
  // reader that opened it would hang.
  ASSERT_EQ(::mkfifo((dir.path() / "x.qwk").c_str(), 0644), 0);
  PtySession session(TallLaunch(dir));
  const TerminalScreen& screen = session.screen();
  ASSERT_TRUE(session.wait_until([&] {
    return Row(screen, kPacketRow).find("a.qwk · 25 bytes") == 0 &&
           Row(screen, kPacketRow).find("not a ZIP or LHA archive") != std::string::npos;
  })) << screen.dump();
  session.press(VTERM_KEY_DOWN);
  ASSERT_TRUE(session.wait_until([&] {
    return Row(screen, kPacketRow).find("2 messages") != std::string::npos;
  })) << screen.dump();
  session.press(VTERM_KEY_DOWN);  // no third row: the pipe is not listed
  // The key should change nothing, so there is no new text to wait for; the screen is left to come
  // to rest instead.
  session.settle();
  EXPECT_TRUE(Row(screen, kPacketRow).starts_with("b.qwk")) << screen.dump();
  session.press(VTERM_KEY_ENTER);
  ExpectFarewellAndNormalEnd(session);
  ExpectRowsGoneAndNoReader(session);
}

TEST(PacketRow, APacketReplacedAfterTheListingIsNotDescribed) {
  PacketDir dir;
  Write(dir.path() / "a.qwk", Qwk("MY BBS", {1}));
  Write(dir.path() / "b.qwk", Qwk("OTHER BOARD", {1}));
  PtySession session(TallLaunch(dir));
  const TerminalScreen& screen = session.screen();
  // Once a description is shown the listing is done, so the changes below surely come after it.
  ASSERT_TRUE(session.wait_until([&] {
    return Row(screen, kPacketRow).find("MY BBS") != std::string::npos;
  })) << screen.dump();
  fs::rename(dir.path() / "a.qwk", dir.path() / "old");
  Write(dir.path() / "b.qwk.new", Qwk("SWAPPED IN", {1}));
  // The rename puts a complete new file under the listed name in one step. The program can find
  // the name neither missing nor half written, only leading to another file than the one it
  // listed.
  fs::rename(dir.path() / "b.qwk.new", dir.path() / "b.qwk");
  session.press(VTERM_KEY_DOWN);
  ASSERT_TRUE(session.wait_until([&] {
    return Row(screen, kPacketRow).starts_with("b.qwk · changed since it was listed");
  })) << screen.dump();
  // The description of a.qwk was on the screen before. Coming back to it must give the file's
  // present state, not the text from then.
  session.press(VTERM_KEY_UP);
  ASSERT_TRUE(session.wait_until([&] {
    return Row(screen, kPacketRow).starts_with("a.qwk · no longer there");
  })) << screen.dump();
  EXPECT_EQ(Row(screen, kPacketRow).find("SWAPPED"), std::string::npos);
  session.press(VTERM_KEY_ENTER);
  ExpectFarewellAndNormalEnd(session);
}

TEST(PacketRow, EveryEndLeavesTheRowsBlankAndNoReader) {
  struct Case {
    const char* how;
    int signal;  // 0: Ctrl+C typed
    int status;
  };
  // The statuses are 128 plus the signal's number: 130 for SIGINT (2), 143 for SIGTERM (15) and
  // 129 for SIGHUP (1).
  for (const Case& c :
       {Case{"Ctrl+C", 0, 130}, Case{"SIGTERM", SIGTERM, 143}, Case{"SIGHUP", SIGHUP, 129}}) {
    SCOPED_TRACE(c.how);
    TwoBoards packets;
    PtySession session(TallLaunch(packets.dir));
    const TerminalScreen& screen = session.screen();
    ASSERT_TRUE(session.wait_until([&] {
      return Row(screen, kPacketRow).find("3 messages") != std::string::npos;
    })) << screen.dump();
    session.press(VTERM_KEY_DOWN);  // a reader may be running now
    if (c.signal == 0) {
      session.send("\x03");
    } else {
      session.signal(c.signal);
    }
    const auto status = session.wait_for_exit();
    ASSERT_TRUE(status) << screen.dump();
    EXPECT_EQ(status->shell_status(), c.status);
    // A hang-up tells the program that its terminal is gone, so blank rows are not asked of it;
    // that no reader is left is checked for all three ends.
    if (c.signal != SIGHUP) ExpectRowsGoneAndNoReader(session);
    EXPECT_EQ(ReadersOf(session.pid()), 0);
  }
}

// The process whose parent is `parent`, if there is one.
std::optional<pid_t> ChildOf(pid_t parent) {
  for (const auto& [pid, stat] : ProcessFiles("stat")) {
    // The name in stat stands in parentheses and may itself hold blanks or parentheses, so the
    // fields are read from behind the last one. In "12 (a) b) S 7" what remains is "S 7": state S,
    // parent 7.
    const size_t end_of_name = stat.rfind(')');
    if (end_of_name == std::string::npos) continue;
    std::istringstream rest(stat.substr(end_of_name + 2));
    char state = 0;
    pid_t ppid = 0;
    rest >> state >> ppid;
    // The first match is returned; with several children, which one that is depends on the order
    // of /proc.
    if (ppid == parent) return pid;
  }
  return std::nullopt;
}

// Under a job-control shell, so that Ctrl+Z stops the program: a reader
// stops with it, and the rows come back with fg.
TEST(PacketRow, ReadersStopWithTheProgramAndTheRowsComeBackWithFg) {
  TwoBoards packets;
  Launch launch = TallLaunch(packets.dir);
  launch.program = "/bin/bash";
  // The -m turns on job control, which a shell run with -c leaves off: the program gets a process
  // group of its own, and fg has a job to resume. The argument after the command text becomes $0,
  // so the program's path needs no quoting inside that text.
  launch.args = {"-mc", "\"$0\" --fast QWK; echo ==stopped==; read -r line; fg",
                 MopkitBinary().string()};
  PtySession session(launch);
  const TerminalScreen& screen = session.screen();
  ASSERT_TRUE(session.wait_until([&] {
    return Row(screen, kPacketRow).find("3 messages") != std::string::npos;
  })) << screen.dump();
  // The session's pid is the shell's here. The program is a child of the shell and a reader is a
  // child of the program, hence two lookups.
  const auto program = ChildOf(session.pid());
  ASSERT_TRUE(program);
  // Asks for the second packet's description right before the stop, so that a reader may be caught
  // at work.
  session.press(VTERM_KEY_DOWN);
  session.send("\x1a");
  ASSERT_TRUE(session.wait_until([&] {
    for (int row = 1; row <= kTallRows; ++row) {
      if (Row(screen, row).find("==stopped==") != std::string::npos) return true;
    }
    return false;
  })) << screen.dump();
  // A reader that was running then is stopped too.
  if (const auto reader = ChildOf(*program)) {
    std::ifstream in("/proc/" + std::to_string(*reader) + "/stat");
    std::string stat{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (!stat.empty()) {
      // The state letter stands two places behind the closing parenthesis, and T means stopped by
      // a signal. If the reader ended before its file was opened, the text is empty and there is
      // nothing to check.
      EXPECT_EQ(stat[stat.rfind(')') + 2], 'T') << stat;
    }
  }
  session.send("\r");  // the shell's read; then fg
  // This board belongs to the packet that Down leads to, so the key typed just before the stop was
  // not lost either.
  ASSERT_TRUE(session.wait_until([&] {
    return Row(screen, kPacketRow).find("OTHER BOARD") != std::string::npos;
  })) << screen.dump();
  session.press(VTERM_KEY_ENTER);
  ASSERT_TRUE(session.wait_for_exit()) << screen.dump();
  EXPECT_EQ(ReadersOf(*program), 0);
}

TEST(PacketRow, NoneOnTwentyFiveRowsAndGoneAndBackWithAResize) {
  TwoBoards packets;
  PtySession session(LaunchIn(packets.dir, {"QWK"}));
  const TerminalScreen& screen = session.screen();
  ASSERT_EQ(WaitForScreen(session, kListTop, 18, kListTitle), Reached::kScreen) << screen.dump();
  session.settle();
  // The whole output is searched and not just the screen, so a name that was drawn and wiped again
  // would be found too.
  EXPECT_EQ(session.output().find("mybbs-2024"), std::string::npos) << "drawn on 25 rows";
  EXPECT_EQ(ReadersOf(session.pid()), 0) << "nothing is read for a row not shown";
  session.resize(kTallRows, 160);
  ASSERT_TRUE(session.wait_until([&] {
    return Row(screen, kPacketRow).find("3 messages") != std::string::npos;
  })) << screen.dump();
  session.resize(26, 160);
  session.settle();
  EXPECT_TRUE(Row(screen, kStatusRow).starts_with("Enter deletes")) << screen.dump();
  session.resize(kTallRows, 160);
  ASSERT_TRUE(session.wait_until([&] {
    return Row(screen, kPacketRow).find("3 messages") != std::string::npos;
  })) << screen.dump();
  session.press(VTERM_KEY_ENTER);
  ExpectFarewellAndNormalEnd(session);
}

TEST(PacketRow, AFullListSaysHowManyItCouldNotHoldOnTheStatusRowAndAfterTheRun) {
  struct Case {
    std::vector<std::string> args;
    bool on_errors;
  };
  for (const Case& c :
       {Case{{"QWK"}, false}, Case{{"-q", "QWK"}, true}, Case{{"-n", "QWK"}, false}}) {
    SCOPED_TRACE(c.args.front());
    PacketDir dir;
    // Numbers 1001 to 1300 make 300 packets. The list holds 255 of them, which leaves the 45 that
    // the line after the run reports.
    for (int number = 1001; number <= 1300; ++number) {
      dir.add({.name = "p" + std::to_string(number) + ".qwk", .size = 10});
    }
    Launch launch = TallLaunch(dir, c.args);
    launch.output = Stream::kPipe;
    launch.errors = Stream::kPipe;
    PtySession session(launch);
    const TerminalScreen& screen = session.screen();
    ASSERT_TRUE(session.wait_until([&] {
      return Row(screen, kStatusRow).find(" · 255 of 300 matching · ") != std::string::npos;
    })) << screen.dump();
    session.press(VTERM_KEY_ENTER);  // nothing tagged
    ExpectFarewellAndNormalEnd(session);
    const std::string line = "mopkit: 45 more matching packets were not listed\n";
    // The line goes to standard output with the record, except under -q, where it moves to
    // standard error and standard output stays empty.
    EXPECT_EQ(session.piped_output(), c.on_errors ? "" : line);
    EXPECT_EQ(session.piped_errors(), c.on_errors ? line : "");
  }
}

TEST(PacketRow, AWideDirectoryNameEndsTheStatusRowWithItsEnd) {
  PacketDir dir;
  // The seven characters of the last name take two columns each and three bytes in UTF-8, so
  // columns and bytes differ when the path is cut. Below /tmp the path takes about 59 columns, too
  // many beside the rest of a row of 80.
  const fs::path deep =
      dir.path() / std::string(30, 'd') / "\u90ae\u4ef6\u7bb1\u91cc\u7684\u65e7\u5305";
  fs::create_directories(deep);
  Write(deep / "a.qwk", Qwk("MY BBS", {1}));
  Launch launch = TallLaunch(dir);
  launch.columns = 80;
  launch.working_dir = deep;
  PtySession session(launch);
  const TerminalScreen& screen = session.screen();
  // The last four characters have to stay, so the path is shortened from its front, where the
  // ellipsis goes.
  ASSERT_TRUE(session.wait_until([&] {
    return Row(screen, kStatusRow).ends_with("\u91cc\u7684\u65e7\u5305");
  })) << screen.dump();
  EXPECT_NE(Row(screen, kStatusRow).find("\u2026"), std::string::npos);
  session.press(VTERM_KEY_ENTER);
  ExpectFarewellAndNormalEnd(session);
}

}  // namespace
}  // namespace mopkit::e2e
