/*
 * Runs a TerminalHost on real file descriptors and checks the keys it returns, what it leaves on
 * the terminal and how it waits. Reading split keys is tested in this process. The other tests
 * fork, since there the host ends the process or is sent signals: the child draws into video
 * memory and calls the host, whose output comes back over a pipe while keys go in through a
 * pseudo-terminal. The parent replays that output in an emulated terminal or searches its raw
 * bytes. A failed expectation in the child would not reach the parent, so the child reports
 * through its exit status.
 */
#include "platform/terminal/terminal_host.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <fstream>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/cp437.h"
#include "platform/core/machine.h"
#include "platform/core/pc_clock.h"
#include "tests/support/child_process.h"
#include "tests/support/pty_and_pipe.h"
#include "tests/support/terminal_screen.h"

namespace mopkit {
namespace {

using test_support::RawCell;
using test_support::TerminalScreen;

using namespace std::chrono_literals;

// The length is given because the string starts with a NUL byte, where the constructor without a
// length would stop and make an empty string.
const std::string kUp("\0H", 2);
const std::string kDown("\0P", 2);

// One key sequence cut in two, with a busy program between the halves. The keys expected are in
// the order the polls return them, and polls that return nothing are not recorded.
struct SplitKeyCase {
  const char* name;
  std::string before_busy;  // read before the program goes busy
  std::string during_busy;  // arrives while it is busy
  std::vector<std::string> keys;
};

// Makes the test framework print a case by its name.
void PrintTo(const SplitKeyCase& c, std::ostream* out) { *out << c.name; }

class SplitKey : public testing::TestWithParam<SplitKeyCase> {};

// The first poll returns "a" and leaves the ESC behind it pending. If the host measured the ESC
// timeout by the time since that poll, the 200 ms pause would use it up, and the next poll would
// return a lone ESC although the rest of the arrow key is already waiting to be read.
TEST_P(SplitKey, TimeSpentBusyIsNoWaitForTheRestOfASequence) {
  const SplitKeyCase& c = GetParam();
  std::array<int, 2> input{};
  ASSERT_EQ(pipe(input.data()), 0);
  std::vector<std::string> keys;
  {
    // Attached to no machine: it draws nothing, it only reads keys.
    TerminalHost host(input[0], -1, TerminalInfo{}, TerminalSize{25, 80});
    ASSERT_EQ(write(input[1], c.before_busy.data(), c.before_busy.size()),
              static_cast<ssize_t>(c.before_busy.size()));
    keys.push_back(host.poll_key());
    ASSERT_EQ(write(input[1], c.during_busy.data(), c.during_busy.size()),
              static_cast<ssize_t>(c.during_busy.size()));
    std::this_thread::sleep_for(200ms);  // far past the ESC timeout
    // As a program waiting for a key polls, again and again.
    for (int poll = 0; poll < 50; ++poll) {
      if (std::string key = host.poll_key(); !key.empty()) keys.push_back(key);
    }
  }
  // Both ends stay open until the host is gone, so it never reads an end of input during the
  // polls.
  close(input[0]);
  close(input[1]);
  EXPECT_EQ(keys, c.keys);
}

// The names become part of the test names, so they may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Keys, SplitKey,
    testing::Values(SplitKeyCase{"arrow", "a\x1b", "[A", {"a", kUp}},
                    SplitKeyCase{"arrow_in_ss3_form", "a\x1bO", "B", {"a", kDown}},
                    SplitKeyCase{"lone_esc_settles_after_waiting", "a\x1b", "", {"a", "\x1b"}}),
    [](const testing::TestParamInfo<SplitKeyCase>& case_info) {
      return std::string(case_info.param.name);
    });

// Text to put straight into video memory. Row and column count from 1, the text is in code page
// 437 bytes, and one attribute applies to all of it.
struct Paint {
  int row;
  int column;
  std::string text;
  uint8_t attribute;
};

// Each cell is two bytes, the character and then its attribute. Row 5, column 1 is cell 4 * 80 =
// 320 and so offset 640. The machine's cursor does not move, and text that runs past column 80
// goes on in the next row, as the memory does.
void Draw(Machine& machine, const Paint& paint) {
  for (size_t i = 0; i < paint.text.size(); ++i) {
    const auto offset = static_cast<uint16_t>(
        ((paint.row - 1) * kScreenColumns + paint.column - 1 + static_cast<int>(i)) * 2);
    machine.memory().write8(kColourVideoSegment, offset, static_cast<uint8_t>(paint.text[i]));
    machine.memory().write8(kColourVideoSegment, static_cast<uint16_t>(offset + 1),
                            paint.attribute);
  }
}

// The host in a child process.
class HostRun : public test_support::PtyAndPipe {
 protected:
  // Runs `body` with a host and a machine on a terminal of `rows`, which gets
  // all the host writes after a program that left mouse reporting on.
  // Returns the child's wait status.
  std::optional<int> run(TerminalScreen& terminal, int rows,
                         const std::function<void(TerminalHost&, Machine&)>& body) {
    // The child inherits both ends of the pipe and the terminal. It must be started before the
    // parent closes the write end, or the host would have nothing to write to.
    ChildProcess child([&] {
      close(read_end_);
      TerminalHost host(slave_, write_end_, TerminalInfo{.colours = 16}, TerminalSize{rows, 80});
      // The bare hardware is enough: the host draws only video memory.
      Machine machine(host, MachineConfig{});
      host.attach(machine);
      body(host, machine);
    });
    // Reading until the pipe closes ends only when no process holds the write end, so the parent
    // has to give up its own copy first.
    close_write_end();
    // Switches mouse reporting on in the emulator alone, as if an earlier program had left it so.
    // The host has to send the sequence that turns it off without having turned it on.
    terminal.feed("\x1b[?1000h\x1b[?1006h");
    terminal.feed(ReadUntilClosed(read_end_, 10s));
    return child.wait(10s);
  }
};

// The ways a run ends: the program asks for it, a Ctrl-C byte is typed at the terminal, or the
// process gets SIGTERM. The picture must come out the same way in each, and just the exit status
// tells them apart.
enum class Ending { kProgram, kCtrlC, kSignal };

// The expected prompt row is the one below the last row that shows anything. If that row is the
// terminal's last, the picture scrolls up by one and the prompt takes the bottom row.
struct EndCase {
  const char* name;
  int rows;
  std::vector<Paint> paint;
  Ending ending;
  int prompt_row;  // where the cursor is left for the shell's prompt
  int lines_scrolled;
};

void PrintTo(const EndCase& c, std::ostream* out) { *out << c.name; }

class HostEnd : public HostRun, public testing::WithParamInterface<EndCase> {};

TEST_P(HostEnd, LeavesTheCursorBelowThePictureWhichKeepsItsColours) {
  const EndCase& c = GetParam();
  TerminalScreen terminal(c.rows, 80);
  const std::optional<int> status = run(terminal, c.rows, [&](TerminalHost& host, Machine& m) {
    for (const Paint& paint : c.paint) Draw(m, paint);
    // The program's own cursor, which the end does not go by.
    m.cursor() = CursorState{3, 7, true, 6, 7};
    switch (c.ending) {
      case Ending::kProgram:
        host.end_program();
        break;
      // The child types the Ctrl-C itself, through the master side of its own terminal, and then
      // polls until the host ends the process. The loop has no other way out, so a missed Ctrl-C
      // shows up as a child that is still running.
      case Ending::kCtrlC:
        (void)!write(master_, "\x03", 1);
        while (true) (void)host.poll_key();
        break;
      case Ending::kSignal:
        (void)host.poll_key();
        raise(SIGTERM);
        break;
    }
  });

  ASSERT_TRUE(status) << "still running";
  // Also for SIGTERM the process has to exit by itself with a status. Being killed by the signal
  // would leave the terminal as it was, with no chance to restore it.
  ASSERT_TRUE(WIFEXITED(*status));
  // The shell's convention for an end by a signal: 128 plus its number, so 130 for SIGINT and 143
  // for SIGTERM.
  const int expected = c.ending == Ending::kProgram ? 0
                       : c.ending == Ending::kCtrlC ? 128 + SIGINT
                                                    : 128 + SIGTERM;
  EXPECT_EQ(WEXITSTATUS(*status), expected);
  EXPECT_EQ(terminal.cursor().row, c.prompt_row);
  EXPECT_EQ(terminal.cursor().column, 1);
  EXPECT_TRUE(terminal.cursor_visible());
  EXPECT_EQ(terminal.lines_scrolled_off(), c.lines_scrolled);
  EXPECT_EQ(terminal.mouse_mode(), VTERM_PROP_MOUSE_NONE);
  for (int column = 1; column <= 80; ++column) {
    ASSERT_EQ(terminal.raw_cell(c.prompt_row, column).ch, U' ')
        << "the prompt's row, column " << column;
  }
  for (const Paint& paint : c.paint) {
    // A scrolled picture is looked up one row higher. In the case with "top" in row 1 and one line
    // scrolled, that text would be in row 0, so it is skipped, as is a paint below the last row
    // the terminal has.
    const int row = paint.row - c.lines_scrolled;
    if (paint.row > c.rows || row < 1) continue;
    const CellStyle style = StyleFor(paint.attribute, ColourMode::kSixteen);
    for (size_t i = 0; i < paint.text.size(); ++i) {
      const RawCell cell = terminal.raw_cell(row, paint.column + static_cast<int>(i));
      SCOPED_TRACE(testing::Message() << "row " << row << ", column " << paint.column + i);
      EXPECT_EQ(cell.ch, Cp437ToUnicode(static_cast<uint8_t>(paint.text[i])));
      // The style holds SGR codes and the emulator colour numbers. Codes 30 to 37 become 0 to 7
      // and the bright ones from 90 become 8 and up, so 97 - 82 = 15. Backgrounds start at 40, so
      // 44 becomes 4.
      EXPECT_EQ(cell.foreground, style.foreground - (style.foreground >= 90 ? 82 : 30));
      EXPECT_EQ(cell.background, style.background - 40);
    }
  }
}

// The row of four spaces with attribute 0x10 counts as picture because its background is coloured,
// so the prompt goes to row 15 and not to row 6. On 24 rows, row 25 is never shown, yet row 24 is
// occupied and the picture scrolls once. With 26 rows the same full picture needs no scrolling,
// since the prompt fits below it.
INSTANTIATE_TEST_SUITE_P(
    Ends, HostEnd,
    testing::Values(EndCase{"notice_then_program_end",
                            25,
                            {{9, 15, "\xC9\xCD\xCD\xBB", 0x07},
                             {10, 28, "No .QWK files were found.", 0x0F},
                             {11, 15, "\xC8\xCD\xCD\xBC", 0x07}},
                            Ending::kProgram,
                            12,
                            0},
                    EndCase{"ctrl_c",
                            25,
                            {{1, 1, " MOPKIT 1.0 ", 0x1F}, {20, 10, "last text", 0x0E}},
                            Ending::kCtrlC,
                            21,
                            0},
                    EndCase{"signal_below_a_row_of_background_only",
                            25,
                            {{5, 1, "text", 0x07}, {14, 1, "    ", 0x10}},
                            Ending::kSignal,
                            15,
                            0},
                    EndCase{"picture_down_to_the_last_row_scrolls_up",
                            25,
                            {{1, 1, "top", 0x07}, {25, 75, "bar", 0x70}},
                            Ending::kSignal,
                            25,
                            1},
                    EndCase{"row_25_not_shown_on_24_rows",
                            24,
                            {{24, 1, "row 24", 0x07}, {25, 1, "row 25", 0x4F}},
                            Ending::kProgram,
                            24,
                            1},
                    EndCase{"picture_down_to_the_last_row_one_row_short_of_the_terminal",
                            26,
                            {{1, 1, "top", 0x07}, {25, 75, "bar", 0x70}},
                            Ending::kProgram,
                            26,
                            0},
                    EndCase{
                        "larger_terminal", 30, {{25, 1, "bottom", 0x07}}, Ending::kCtrlC, 26, 0}),
    [](const testing::TestParamInfo<EndCase>& case_info) {
      return std::string(case_info.param.name);
    });

// The counterpart of the background-only row: spaces in 0x0F have a black background and show
// nothing, so the whole screen counts as empty. The prompt then belongs in row 1, and the cells
// must be back in the default colours, not painted black.
TEST_F(HostRun, AfterTheFarewellTheBlankScreenIsLeftInTheTerminalsOwnColours) {
  TerminalScreen terminal(25, 80);
  const std::optional<int> status = run(terminal, 25, [](TerminalHost& host, Machine& m) {
    Draw(m, {12, 21, "Thanks for using MOPKIT!", 0x0F});
    (void)host.poll_key();
    for (int row = 1; row <= kScreenRows; ++row) Draw(m, {row, 1, std::string(80, ' '), 0x0F});
    // The program hides its cursor here, and the end has to show it again for the shell.
    m.cursor() = CursorState{1, 1, false, 6, 7};
    host.end_program();
  });

  ASSERT_TRUE(status) << "still running";
  ASSERT_TRUE(WIFEXITED(*status));
  EXPECT_EQ(WEXITSTATUS(*status), 0);
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      const RawCell cell = terminal.raw_cell(row, column);
      ASSERT_EQ(cell.ch, U' ') << row << "," << column;
      // -1 stands for the terminal's default colour. An explicit black or white would come back as
      // a number from 0 up.
      ASSERT_EQ(cell.foreground, -1) << row << "," << column;
      ASSERT_EQ(cell.background, -1) << row << "," << column;
    }
  }
  EXPECT_EQ(terminal.cursor().row, 1);
  EXPECT_EQ(terminal.cursor().column, 1);
  EXPECT_TRUE(terminal.cursor_visible());
  EXPECT_EQ(terminal.lines_scrolled_off(), 0);
}

// The search goes on one character after each match, so overlapping matches count too.
int Occurrences(const std::string& output, const std::string& text) {
  int count = 0;
  for (size_t at = output.find(text); at != std::string::npos; at = output.find(text, at + 1)) {
    ++count;
  }
  return count;
}

// Reads from `fd` onto `output` until `text` has come `times` times; false
// when it has not within `limit`.
bool ReadUntilSeen(int fd, std::string& output, const std::string& text, int times,
                   std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  std::array<char, 4096> buffer{};
  // The whole output is searched again after each read, so a text split over two reads is still
  // found. If the text is there already, nothing is read at all.
  while (Occurrences(output, text) < times) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd input{fd, POLLIN, 0};
    // A timeout or an interrupted poll is not an error here. The loop goes round again, and the
    // deadline decides.
    if (poll(&input, 1, static_cast<int>(left.count())) <= 0) continue;
    const ssize_t got = read(fd, buffer.data(), buffer.size());
    // A read of 0 bytes means that the writer has gone, so the text can no longer come.
    if (got <= 0) return false;
    output.append(buffer.data(), static_cast<size_t>(got));
  }
  return true;
}

// How often the process has gone to sleep and been woken.
long VoluntarySwitches(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  const std::string field = "voluntary_ctxt_switches:";
  for (std::string line; std::getline(status, line);) {
    // The match must be at the start of the line, because the line for nonvoluntary switches
    // contains the same words further in.
    if (line.rfind(field, 0) == 0) return std::stol(line.substr(field.size()));
  }
  return -1;
}

// WNOWAIT leaves an ended child to be collected later, so this check does not take the exit status
// that child.wait() needs. With WNOHANG the call also succeeds when nothing has happened, and then
// the process id stays 0.
bool StillRunning(pid_t pid) {
  siginfo_t info{};
  return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
         info.si_pid == 0;
}

// What happens during the wait before the key is pressed: nothing, a SIGWINCH, a SIGCONT to a
// process that was not stopped, or a Ctrl-Z followed by a continue.
enum class Wake { kKeyOnly, kResize, kContinue, kCtrlZ };

struct KeyWaitCase {
  const char* name;
  Wake wake;
  int paints;  // how often the waiting screen is drawn
};

void PrintTo(const KeyWaitCase& c, std::ostream* out) { *out << c.name; }

class HostKeyWait : public HostRun, public testing::WithParamInterface<KeyWaitCase> {};

// The parent has to act while the child waits, so this test starts the child itself and reads in
// stages, where run() would read to the end at once.
TEST_P(HostKeyWait, SleepsUntilAKeyAndRedrawsAfterAResizeOrAStop) {
  const KeyWaitCase& c = GetParam();
  const std::string waiting = "WaitingForAKey";
  ChildProcess child([&] {
    close(read_end_);
    TerminalHost host(slave_, write_end_, TerminalInfo{.colours = 16}, TerminalSize{25, 80});
    Machine machine(host, MachineConfig{});
    host.attach(machine);
    Draw(machine, {10, 20, waiting, 0x1E});
    // Status 3 means that the wait returned something other than the arrow key, for instance an
    // empty string after a signal.
    if (host.wait_key() != kUp) _exit(3);
    Draw(machine, {11, 20, "GotTheKey", 0x1E});
    host.end_program();
  });
  close_write_end();
  std::string output;
  // The count of switches may start only once the screen is out, because startup and drawing have
  // switches of their own.
  ASSERT_TRUE(ReadUntilSeen(read_end_, output, waiting, 1, 10s)) << output;

  // Asleep with no timer: nothing wakes it while nothing happens (a poll
  // every tick would wake it five times here).
  const long switches = VoluntarySwitches(child.pid());
  std::this_thread::sleep_for(300ms);
  // One switch is allowed because the text can arrive here just before the child goes to sleep,
  // and that sleep is then counted.
  EXPECT_LE(VoluntarySwitches(child.pid()) - switches, 1);

  switch (c.wake) {
    case Wake::kKeyOnly:
      break;
    case Wake::kResize:
      kill(child.pid(), SIGWINCH);
      break;
    case Wake::kContinue:
      kill(child.pid(), SIGCONT);
      break;
    case Wake::kCtrlZ: {
      ASSERT_EQ(write(master_, "\x1a", 1), 1);
      // Continued once stopped. Where job control discards the stop (an
      // orphaned process group) it goes on at once, and a SIGCONT then
      // would be a second continue.
      const auto deadline = std::chrono::steady_clock::now() + 10s;
      while (std::chrono::steady_clock::now() < deadline) {
        siginfo_t info{};
        // WNOWAIT again, so that looking for the stop does not consume it.
        if (waitid(P_PID, static_cast<id_t>(child.pid()), &info, WSTOPPED | WNOHANG | WNOWAIT) ==
                0 &&
            info.si_pid == child.pid()) {
          kill(child.pid(), SIGCONT);
          break;
        }
        // A second drawing means the child has already gone on without help. Waiting up to 20 ms
        // for it also keeps this loop from spinning.
        if (ReadUntilSeen(read_end_, output, waiting, 2, 20ms)) break;
      }
      break;
    }
  }
  // With the key alone, one drawing is expected and already in the output, so this returns at
  // once.
  ASSERT_TRUE(ReadUntilSeen(read_end_, output, waiting, c.paints, 10s)) << "not redrawn";
  EXPECT_TRUE(StillRunning(child.pid())) << "the wait ended without a key";

  // Sent only after the redraw, which shows that the redraw came from the signal and not from the
  // key.
  ASSERT_EQ(write(master_, "\x1b[A", 3), 3);
  output += ReadUntilClosed(read_end_, 10s);
  const std::optional<int> status = child.wait(10s);
  ASSERT_TRUE(status) << "still running";
  ASSERT_TRUE(WIFEXITED(*status));
  EXPECT_EQ(WEXITSTATUS(*status), 0) << "3: another key than the one pressed";
  EXPECT_EQ(Occurrences(output, "GotTheKey"), 1);
  // Counted over the whole output, including the end of the run, so neither the key nor the final
  // update may send the waiting text again.
  EXPECT_EQ(Occurrences(output, waiting), c.paints);
}

INSTANTIATE_TEST_SUITE_P(Wakes, HostKeyWait,
                         testing::Values(KeyWaitCase{"key_only", Wake::kKeyOnly, 1},
                                         KeyWaitCase{"resize", Wake::kResize, 2},
                                         KeyWaitCase{"continue", Wake::kContinue, 2},
                                         KeyWaitCase{"ctrl_z_then_continue", Wake::kCtrlZ, 2}),
                         [](const testing::TestParamInfo<KeyWaitCase>& case_info) {
                           return std::string(case_info.param.name);
                         });

// Waits skip presenting an unchanged screen, so a screen changed between
// waits in any way (a block copy into video memory, a cursor move alone)
// must still reach the terminal.
TEST_F(HostRun, EveryChangeBetweenWaitsIsPresented) {
  // Each poll is a point where the host may present the screen. The two polls in a row after the
  // block copy let it find the screen unchanged once, and the cursor move after them has to be
  // noticed even though no byte of video memory differs.
  TerminalScreen terminal(25, 80);
  const std::optional<int> status = run(terminal, 25, [](TerminalHost& host, Machine& m) {
    Draw(m, {2, 1, "first", 0x07});
    (void)host.poll_key();
    const std::array<uint8_t, 4> block{'B', 0x4E, 'C', 0x4E};
    // Offset 160 * 4 is the start of row 5 at 160 bytes a row, and the four bytes are two cells, B
    // and C, both with attribute 0x4E.
    m.memory().write_block(kColourVideoSegment, 160 * 4, block);
    (void)host.poll_key();
    (void)host.poll_key();
    m.cursor() = CursorState{7, 9, true, 6, 7};
    (void)host.poll_key();
    _exit(0);  // without the final update, which would draw everything anyway
  });
  ASSERT_TRUE(status) << "still running";
  ASSERT_TRUE(WIFEXITED(*status));
  EXPECT_EQ(WEXITSTATUS(*status), 0);
  EXPECT_EQ(terminal.raw_cell(2, 1).ch, U'f');
  EXPECT_EQ(terminal.raw_cell(5, 1).ch, U'B');
  EXPECT_EQ(terminal.raw_cell(5, 2).ch, U'C');
  EXPECT_EQ(terminal.raw_cell(5, 2).background,
            StyleFor(0x4E, ColourMode::kSixteen).background - 40);
  EXPECT_EQ(terminal.cursor().row, 7);
  EXPECT_EQ(terminal.cursor().column, 9);
  EXPECT_TRUE(terminal.cursor_visible());
}

// The fast clock runs exactly ten times as fast as the real one, and what
// the host waits for in the machine's time (the next tick of a clock that is
// read again and again, a tone) shrinks alike. Told by the ticks the program
// reads, against real time taken on both sides of each read, so that a busy
// machine makes the check looser, never wrong.
TEST_F(HostRun, AFastClockRunsTenTimesAsFastAndWhatTheHostWaitsForShrinksAlike) {
  // Separate bits, so that one exit status can report several faults: 5 would be the speed and the
  // tone together.
  enum Fault { kSpeed = 1, kClockWaits = 2, kTone = 4 };
  TerminalScreen terminal(25, 80);
  const std::optional<int> status = run(terminal, 25, [](TerminalHost& host, Machine&) {
    using Clock = std::chrono::steady_clock;
    using Seconds = std::chrono::duration<double>;
    host.set_clock_speed(TerminalHost::kFastClockSpeed);
    // About 182 ticks in a real second, against 18.2 on the real clock.
    const double ticks_per_real_second = 10 * kTicksPerSecond;
    int faults = 0;

    const auto before_first = Clock::now();
    const uint32_t first = host.clock_ticks();
    const auto after_first = Clock::now();
    std::this_thread::sleep_for(300ms);
    const auto before_second = Clock::now();
    const uint32_t second = host.clock_ticks();
    const auto after_second = Clock::now();
    // The shortest time that can lie between the two reads, from the end of the first to the start
    // of the second. The longest is taken from the outer times. A pause of exactly 300 ms would be
    // 54.6 ticks, and whole ticks can then differ by 54 or 55, hence the rounding down and up.
    const double least = Seconds(before_second - after_first).count() * ticks_per_real_second;
    const double most = Seconds(after_second - before_first).count() * ticks_per_real_second;
    if (second - first < std::floor(least) || second - first > std::ceil(most)) faults |= kSpeed;

    // Waits for the next tick: a real sleep of a whole machine tick would
    // let ten go by.
    uint32_t steps = 0;
    for (int wait = 0; wait < 10; ++wait) {
      const uint32_t start = host.clock_ticks();
      uint32_t now = start;
      while (now == start) now = host.clock_ticks();
      steps += now - start;
    }
    // Ten waits that each end at the next tick add up to about 10. Sleeping a real tick each time
    // would let some ten pass per wait, about 100 in all, so 20 leaves room for a slow machine and
    // still tells the two apart.
    if (steps > 20) faults |= kClockWaits;

    const uint32_t before_tone = host.clock_ticks();
    host.tone(880, static_cast<float>(kTicksPerSecond));  // a second of the machine's
    // The tone should take about 18 ticks of the fast clock, a tenth of a real second. Lasting a
    // whole real second it would take about 182, far above the limit of 60.
    if (host.clock_ticks() - before_tone > 60) faults |= kTone;
    _exit(faults);
  });
  ASSERT_TRUE(status) << "still running";
  ASSERT_TRUE(WIFEXITED(*status));
  const int faults = WEXITSTATUS(*status);
  EXPECT_FALSE(faults & kSpeed) << "the clock does not run ten times as fast";
  EXPECT_FALSE(faults & kClockWaits) << "a wait for the next tick sleeps a whole tick";
  EXPECT_FALSE(faults & kTone) << "a tone lasts as long as at the real speed";
}

}  // namespace
}  // namespace mopkit
