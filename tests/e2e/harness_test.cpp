// The harness itself: a fault here would pass a broken program or fail a
// sound one, so its readings are checked against known terminal input.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <csignal>
#include <string>
#include <vector>

#include "tests/support/output_checks.h"
#include "tests/support/packet_dir.h"
#include "tests/support/pty_session.h"
#include "tests/support/terminal_screen.h"

namespace mopkit::e2e {
namespace {

TEST(HarnessScreen, TerminalColoursReadBackAsPcColours) {
  struct Case {
    const char* name;
    std::string input;
    int foreground, background;
  };
  // ANSI and PC palettes swap the red and blue bits: ANSI red 1 is PC 4, yellow 3 is 6, cyan 6 is
  // 3, and palette entry 12 (8 + 4, bright blue) is 9. Direct colours go to the nearest entry, so
  // 250,250,250 reads as bright white, 15.
  const Case cases[] = {
      {"16-colour bright white on blue", "\x1b[97;44mX", 15, 1},
      {"8-colour bold white on blue", "\x1b[1;37;44mX", 15, 1},
      {"terminal defaults", "\x1b[0mX", 7, 0},
      {"ANSI red is PC red", "\x1b[31mX", 4, 0},
      {"ANSI yellow is PC brown, cyan stays", "\x1b[33;46mX", 6, 3},
      {"reverse video", "\x1b[7mX", 0, 7},
      {"256-colour palette low entry", "\x1b[38;5;12mX", 9, 0},
      {"direct colour nearest entry", "\x1b[38;2;250;250;250;48;2;0;0;170mX", 15, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new screen for each case keeps one case's colours from leaking into the next.
    TerminalScreen screen(3, 10);
    screen.feed(c.input);
    const Cell cell = screen.cell(1, 1);
    EXPECT_EQ(cell.ch, U'X');
    EXPECT_EQ(cell.foreground, c.foreground);
    EXPECT_EQ(cell.background, c.background);
  }
}

TEST(HarnessScreen, ErasedCellsAndCursorFollowTheTerminal) {
  TerminalScreen screen(25, 80);
  // Clearing with a blue pen must fill the erased cells with blue. The three UTF-8 bytes of the
  // corner make one cell at column 30, so the cursor ends in column 31.
  screen.feed("\x1b[44m\x1b[2J\x1b[12;30H\x1b[?25l\xE2\x95\x94");
  EXPECT_EQ(screen.cell(5, 5).background, 1);
  EXPECT_EQ(screen.cell(12, 30).ch, U'╔');
  EXPECT_EQ(screen.text(12, 29, 3), " ╔ ");
  EXPECT_EQ(screen.cursor(), (CursorPosition{12, 31}));
  EXPECT_FALSE(screen.cursor_visible());
  EXPECT_FALSE(screen.pen_is_default());
  screen.feed("\x1b[0m\x1b[?25h\a");
  EXPECT_TRUE(screen.cursor_visible());
  EXPECT_TRUE(screen.pen_is_default());
  EXPECT_EQ(screen.bells(), 1);
  EXPECT_EQ(screen.lines_scrolled_off(), 0);
  // A line feed on the last row has no row to move to, so it pushes one line off the top.
  screen.feed("\x1b[25;1H\n");
  EXPECT_EQ(screen.lines_scrolled_off(), 1);
}

TEST(HarnessOutput, StrayControlBytesAreFound) {
  constexpr size_t kNone = std::string::npos;
  struct Case {
    const char* name;
    std::string output;
    size_t stray_at;
  };
  // The offset is where the offending sequence starts, not where it fails: a broken control
  // sequence counts from its ESC. Some literals are split because a hex escape takes in all hex
  // digits after it, so "\x1b7" would be read as one value. The NUL case gives its length, or the
  // string would end at the NUL.
  const Case cases[] = {
      {"glyphs, colours and line ends", "\x1b[0;97;44m MOPKIT 1.0 \r\n", kNone},
      {"box drawing and arrows", "\xE2\x95\x94\xE2\x86\x95\xE2\x97\x98", kNone},
      {"cursor moves and private modes",
       "\x1b[?25l\x1b[12;30H\x1b[?25h\x1b"
       "7\x1b(B",
       kNone},
      {"window title ended by BEL and by ST", "\x1b]0;x\a\x1b]2;y\x1b\\", kNone},
      {"bell and backspace", "ab\a\b", kNone},
      {"tab", "ab\tc", 2},
      {"NUL", std::string("ab\0c", 4), 2},
      {"DEL", "ab\x7f", 2},
      {"code page byte not converted", "ab\xC9\xCD", 2},
      {"C1 control in UTF-8",
       "a\xC2\x9B"
       "1m",
       1},
      {"unfinished control sequence", "ab\x1b[12", 2},
      {"control sequence broken by a line feed", "\x1b[1\nm", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto stray = FindStrayControl(c.output);
    if (c.stray_at == kNone) {
      // The message reads through stray, which is sound because gtest evaluates it only when the
      // check fails, and then stray holds a value.
      EXPECT_FALSE(stray) << stray->what << ": " << stray->context;
    } else {
      ASSERT_TRUE(stray);
      EXPECT_EQ(stray->offset, c.stray_at) << stray->what;
    }
  }
}

TEST(HarnessOutput, ModesLeftChangedAreNamed) {
  struct Case {
    const char* name;
    std::string output;
    std::vector<std::string> left;  // each found mode starts with one of these, in order
  };
  // Only the state at the end counts, so a mode that is set and put back leaves nothing, and a
  // full reset clears all before it. The blank after the number keeps "?1 " from matching "?1049
  // ".
  const Case cases[] = {
      {"cursor hidden and shown again", "\x1b[?25lab\x1b[?25h", {}},
      {"cursor left hidden", "\x1b[?25l", {"?25 "}},
      {"autowrap off, then on", "\x1b[?7l\x1b[?7h", {}},
      {"two modes in one sequence", "\x1b[?1;1049h", {"?1 ", "?1049 "}},
      {"cursor shape put back", "\x1b[4 q\x1b[0 q", {}},
      {"cursor shape left", "\x1b[4 q", {"cursor shape"}},
      {"scroll region reset", "\x1b[5;10r\x1b[r", {}},
      {"scroll region left", "\x1b[5;10r", {"scroll region"}},
      {"application keypad left", "\x1b=", {"application keypad"}},
      {"title pushed, set and popped", "\x1b[22;0t\x1b]2;mopkit\a\x1b[23;0t", {}},
      {"title left pushed", "\x1b[22;0t\x1b]2;mopkit\a", {"window title left pushed"}},
      {"a title popped twice", "\x1b[22;0t\x1b[23;0t\x1b[23;0t", {"a window title popped"}},
      {"full reset",
       "\x1b[?25l\x1b[?1h\x1b"
       "c",
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::string> found = ModesLeftChanged(c.output);
    // Fatal, because the loop indexes c.left by the number of modes found.
    ASSERT_EQ(found.size(), c.left.size());
    for (size_t i = 0; i < found.size(); ++i)
      EXPECT_TRUE(found[i].starts_with(c.left[i])) << found[i];
  }
}

TEST(HarnessPacketDir, FilesGetTheirSizeTimeAndMode) {
  // Declared outside the block so that the path is still known once the PacketDir is gone and must
  // have removed its directory.
  std::string kept;
  {
    PacketDir dir;
    kept = dir.path().string();
    // rfind from position 0 can only match at the start, so 0 means that the path begins with this
    // prefix.
    EXPECT_EQ(dir.dos_path().rfind("C:\\TMP\\MP", 0), 0u) << dir.dos_path();
    dir.add({.name = "locked.qwk",
             .size = 56789,
             .modified = {2023, 3, 7, 9, 5, 8},
             .read_only = true});
    dir.add({.name = "OPEN.REP"});

    struct stat info {};
    ASSERT_EQ(stat((dir.path() / "locked.qwk").c_str(), &info), 0);
    EXPECT_EQ(info.st_size, 56789);
    EXPECT_EQ(info.st_mode & S_IWUSR, 0u);
    std::tm local{};
    localtime_r(&info.st_mtime, &local);
    // struct tm counts years from 1900 and months from 0, so 2023 reads as 123 and March as 2.
    EXPECT_EQ(local.tm_year, 123);
    EXPECT_EQ(local.tm_mon, 2);
    EXPECT_EQ(local.tm_mday, 7);
    EXPECT_EQ(local.tm_hour, 9);
    EXPECT_EQ(local.tm_min, 5);
    EXPECT_EQ(local.tm_sec, 8);
    // Byte order puts upper case before lower case, which is why OPEN.REP comes first.
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"OPEN.REP", "locked.qwk"}));
  }
  EXPECT_FALSE(std::filesystem::exists(kept));
}

TEST(HarnessSession, ReportsOutputErrorsDirectoryAndStatus) {
  PacketDir dir;
  Launch launch;
  launch.program = "/bin/sh";
  launch.args = {"-c", "printf 'at %s\\n' \"$PWD\"; printf 'oops\\n' >&2; exit 3"};
  launch.working_dir = dir.path();
  launch.errors = Stream::kPipe;
  PtySession session(launch);
  const auto status = session.wait_for_exit();
  ASSERT_TRUE(status);
  EXPECT_TRUE(status->exited);
  EXPECT_EQ(status->shell_status(), 3);
  // The terminal turns the line feed into CR LF, while the error text below comes through a pipe
  // and keeps its bare line feed.
  EXPECT_EQ(session.output(), "at " + dir.path().string() + "\r\n");
  EXPECT_EQ(session.piped_errors(), "oops\n");
  EXPECT_EQ(session.screen().cursor(), (CursorPosition{2, 1}));
}

TEST(HarnessSession, SignalledChildGivesTheShellsStatus) {
  Launch launch;
  launch.program = "/bin/sh";
  // exec puts sleep in the shell's own process, so the signal ends the very child the session
  // waits for and no sleep is left behind.
  launch.args = {"-c", "printf 'ready\\n'; exec sleep 30"};
  PtySession session(launch);
  // Waiting for the word makes sure that the child's own program is running before it is
  // signalled.
  ASSERT_TRUE(session.wait_for_text(1, 1, "ready"));
  session.signal(SIGTERM);
  const auto status = session.wait_for_exit();
  ASSERT_TRUE(status);
  EXPECT_FALSE(status->exited);
  // A shell reports death by a signal as 128 plus its number, here 128 + 15 = 143.
  EXPECT_EQ(status->shell_status(), 128 + SIGTERM);
}

}  // namespace
}  // namespace mopkit::e2e
