#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <csignal>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/terminal/terminal_modes.h"
#include "platform/terminal/terminal_signals.h"
#include "tests/platform/terminal/child_process.h"

namespace mopkit {
namespace {

// The terminal's side of a pseudo-terminal for input, and a pipe that stands
// for the terminal's output so the test reads exactly what was written.
class TerminalPair : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(openpty(&master_, &slave_, nullptr, nullptr, nullptr), 0);
    std::array<int, 2> ends{};
    ASSERT_EQ(pipe(ends.data()), 0);
    read_end_ = ends[0];
    write_end_ = ends[1];
    ASSERT_EQ(tcgetattr(slave_, &before_), 0);
  }
  void TearDown() override {
    for (const int fd : {master_, slave_, read_end_, write_end_}) {
      if (fd >= 0) close(fd);
    }
  }
  void close_write_end() {
    close(write_end_);
    write_end_ = -1;
  }
  // What the pipe holds once the writer has closed it.
  std::string read_all() const {
    std::string text;
    std::array<char, 4096> buffer{};
    ssize_t got = 0;
    while ((got = read(read_end_, buffer.data(), buffer.size())) > 0) {
      text.append(buffer.data(), static_cast<size_t>(got));
    }
    return text;
  }

  int master_ = -1;
  int slave_ = -1;
  int read_end_ = -1;
  int write_end_ = -1;
  termios before_{};
};

// Taking the terminal switches bracketed paste on before anything else, and
// the restore switches it off last.
constexpr std::string_view kPasteOn = "\x1b[?2004h";
constexpr std::string_view kPasteOff = "\x1b[?2004l";

bool SameModes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::equal(std::begin(a.c_cc), std::end(a.c_cc), b.c_cc);
}

TEST_F(TerminalPair, RestoreUndoesEveryModeNewestFirstAndOnlyOnce) {
  ASSERT_TRUE(TakeTerminal(slave_, write_end_));
  termios raw{};
  ASSERT_EQ(tcgetattr(slave_, &raw), 0);
  EXPECT_EQ(raw.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
  EXPECT_EQ(raw.c_iflag & (IXON | IXOFF | ICRNL), 0u);

  SwitchMode("[wrap off]", "[wrap on]");
  SwitchMode("", "[cursor shown]");
  WriteToTerminal("screen");
  RestoreTerminal();
  RestoreTerminal();
  close_write_end();

  EXPECT_EQ(read_all(), std::string(kPasteOn) + "[wrap off]screen[cursor shown][wrap on]" +
                            std::string(kPasteOff));
  termios after{};
  ASSERT_EQ(tcgetattr(slave_, &after), 0);
  EXPECT_TRUE(SameModes(after, before_));
}

TEST_F(TerminalPair, AnOutputLeftNonBlockingStillGetsEveryByte) {
  ASSERT_TRUE(TakeTerminal(slave_, write_end_));
  ASSERT_EQ(fcntl(write_end_, F_SETFL, fcntl(write_end_, F_GETFL) | O_NONBLOCK), 0);
  // Several times what a pipe holds, so the writer meets a full one.
  std::string frame;
  for (int i = 0; frame.size() < 300'000; ++i) frame += "row " + std::to_string(i) + "\n";

  std::string received;
  std::thread reader([&] { received = read_all(); });
  WriteToTerminal(frame);
  RestoreTerminal();
  close_write_end();
  reader.join();
  const std::string expected = std::string(kPasteOn) + frame + std::string(kPasteOff);
  EXPECT_EQ(received.size(), expected.size());
  EXPECT_TRUE(received == expected);
}

// Waits until a child has taken the terminal: its input is raw. What comes
// next may already wait for a terminal that does not read.
bool WaitForRawInput(int fd) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    termios modes{};
    if (tcgetattr(fd, &modes) == 0 && (modes.c_lflag & ICANON) == 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

// Whether the process has taken the signal: it is no longer pending.
bool WaitUntilTaken(pid_t pid, int signal) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (std::chrono::steady_clock::now() < deadline) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
      if (!line.starts_with("ShdPnd:")) continue;
      if ((std::stoull(line.substr(7), nullptr, 16) & (1ULL << (signal - 1))) == 0) return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

TEST_F(TerminalPair, AnEndWhileAFrameWaitsFinishesTheSequenceTheFrameWasCutIn) {
  // Seven-byte cursor moves, so that what a pipe holds ends inside one.
  std::string frame;
  for (int i = 0; frame.size() < 150'000; ++i) {
    frame += "\x1b[" + std::to_string(1 + i % 9) + ";" + std::to_string(10 + i % 90) + "H";
  }

  ChildProcess child([&] {
    close(read_end_);
    InstallTerminalHandlers();
    if (!TakeTerminal(slave_, write_end_)) _exit(2);
    SwitchMode("\x1b[?7l", "\x1b[?7h");
    WriteToTerminal(frame);
  });
  const int capacity = fcntl(read_end_, F_GETPIPE_SZ);
  ASSERT_GT(capacity, 0);
  close_write_end();
  // The terminal stops reading: the frame waits once the pipe is full. A
  // signal that came sooner would wait for the whole frame, which is fine
  // for the program but not what this test looks at.
  // (A pipe with less than a page free takes nothing more.)
  const int full = capacity - static_cast<int>(sysconf(_SC_PAGESIZE));
  int held = 0;
  for (int i = 0; held <= full && i < 1000; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(ioctl(read_end_, FIONREAD, &held), 0);
  }
  ASSERT_GT(held, full) << "the pipe never filled";
  kill(child.pid(), SIGTERM);
  // Read only once the handler runs: a wait for room that room ends first
  // returns before the signal is taken, and the frame would go on.
  ASSERT_TRUE(WaitUntilTaken(child.pid(), SIGTERM));
  const std::string out = ReadUntilClosed(read_end_, std::chrono::seconds(10));
  const std::optional<int> status = child.wait(std::chrono::seconds(10));

  ASSERT_TRUE(status);
  ASSERT_TRUE(WIFEXITED(*status));
  EXPECT_EQ(WEXITSTATUS(*status), 128 + SIGTERM);
  // The modes, whole moves, the scroll region reset and the modes' undo.
  const std::string start = std::string(kPasteOn) + "\x1b[?7l";
  const std::string end = "\x1b[r\x1b[?7h" + std::string(kPasteOff);
  ASSERT_GT(out.size(), start.size() + end.size());
  const size_t moves = out.size() - start.size() - end.size();
  EXPECT_EQ(moves % 7, 0u) << "cut at " << moves;
  EXPECT_LT(moves, frame.size());
  EXPECT_TRUE(out == start + frame.substr(0, moves) + end);
}

struct SignalCase {
  std::string name;
  int signal;
  bool by_default_action;  // ended by the signal itself, not with status 128 + signal
  bool closing_text;       // after a hang-up there is nobody to read it
};

void PrintTo(const SignalCase& c, std::ostream* out) { *out << c.name; }

// Every signal whose default action ends the process and that a handler can
// take, but those of a crash and SIGPIPE.
std::vector<SignalCase> EndingSignals() {
  std::vector<SignalCase> cases = {
      {"INT", SIGINT, false, true},      {"TERM", SIGTERM, false, true},
      {"HUP", SIGHUP, false, false},     {"QUIT", SIGQUIT, false, true},
      {"USR1", SIGUSR1, true, true},     {"USR2", SIGUSR2, true, true},
      {"ALRM", SIGALRM, true, true},     {"VTALRM", SIGVTALRM, true, true},
      {"PROF", SIGPROF, true, true},     {"XCPU", SIGXCPU, true, true},
      {"XFSZ", SIGXFSZ, true, true},     {"PWR", SIGPWR, true, true},
      {"STKFLT", SIGSTKFLT, true, true}, {"SYS", SIGSYS, true, true},
      {"TRAP", SIGTRAP, true, true},     {"IO", SIGIO, true, true},
  };
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) {
    cases.push_back({"RTMIN_plus_" + std::to_string(signal - SIGRTMIN), signal, true, true});
  }
  return cases;
}

class EndBySignal : public TerminalPair, public testing::WithParamInterface<SignalCase> {};

TEST_P(EndBySignal, RestoresTheTerminalThenEnds) {
  const SignalCase& c = GetParam();
  ChildProcess child([&] {
    close(read_end_);
    const rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    InstallTerminalHandlers();
    SetClosingText("[record]");
    if (!TakeTerminal(slave_, write_end_)) _exit(2);
    SwitchMode("[on]", "[undo]");
    while (true) pause();
  });
  close_write_end();
  // Once the mode is on, the signal comes from outside, as it would.
  const std::string on = std::string(kPasteOn) + "[on]";
  std::string out;
  std::array<char, 64> buffer{};
  while (out.size() < on.size()) {
    const ssize_t got = read(read_end_, buffer.data(), on.size() - out.size());
    ASSERT_GT(got, 0) << "the child ended before its mode was on";
    out.append(buffer.data(), static_cast<size_t>(got));
  }
  ASSERT_EQ(out, on);
  kill(child.pid(), c.signal);
  out = ReadUntilClosed(read_end_, std::chrono::seconds(10));
  const std::optional<int> status = child.wait(std::chrono::seconds(10));

  ASSERT_TRUE(status);
  if (c.by_default_action) {
    ASSERT_TRUE(WIFSIGNALED(*status)) << "status " << *status;
    EXPECT_EQ(WTERMSIG(*status), c.signal);
  } else {
    ASSERT_TRUE(WIFEXITED(*status)) << "status " << *status;
    EXPECT_EQ(WEXITSTATUS(*status), 128 + c.signal);
  }
  EXPECT_EQ(out, "[undo]" + std::string(kPasteOff) + (c.closing_text ? "[record]" : ""));
  termios after{};
  ASSERT_EQ(tcgetattr(slave_, &after), 0);
  EXPECT_TRUE(SameModes(after, before_));
}

INSTANTIATE_TEST_SUITE_P(Signals, EndBySignal, testing::ValuesIn(EndingSignals()),
                         [](const testing::TestParamInfo<SignalCase>& case_info) {
                           return case_info.param.name;
                         });

enum class Output { kTerminal, kSocket };

struct StuckCase {
  const char* name;
  Output output;
};

void PrintTo(const StuckCase& c, std::ostream* out) { *out << c.name; }

// A terminal that has stopped reading: nothing more fits in its output.
class StuckOutput : public TerminalPair, public testing::WithParamInterface<StuckCase> {
 protected:
  void SetUp() override {
    TerminalPair::SetUp();
    std::array<char, 4096> filler{};
    filler.fill('x');
    if (GetParam().output == Output::kTerminal) {
      output_ = slave_;
      // A description of its own, so the test's stays blocking.
      const int fd = open(ttyname(slave_), O_WRONLY | O_NOCTTY | O_NONBLOCK);
      ASSERT_GE(fd, 0);
      while (write(fd, filler.data(), filler.size()) > 0) {
      }
      close(fd);
    } else {
      // A socket cannot be opened again: the shared description is written.
      std::array<int, 2> ends{};
      ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, ends.data()), 0);
      peer_ = ends[0];
      output_ = ends[1];
      while (send(output_, filler.data(), filler.size(), MSG_DONTWAIT) > 0) {
      }
    }
  }
  void TearDown() override {
    if (peer_ >= 0) close(peer_);
    if (output_ >= 0 && output_ != slave_) close(output_);
    TerminalPair::TearDown();
  }

  int output_ = -1;
  int peer_ = -1;
};

TEST_P(StuckOutput, AnEndingSignalEndsTheProgramAndRestoresTheModes) {
  ChildProcess child([&] {
    InstallTerminalHandlers();
    if (!TakeTerminal(slave_, output_)) _exit(2);
    SwitchMode("\x1b[?7l", "\x1b[?7h");
    const std::string frame(10'000, '#');
    while (true) WriteToTerminal(frame);
  });
  ASSERT_TRUE(WaitForRawInput(slave_));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  const auto sent = std::chrono::steady_clock::now();
  kill(child.pid(), SIGTERM);
  const std::optional<int> status = child.wait(std::chrono::seconds(3));
  RecordProperty("signal_to_exit_ms",
                 static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                      std::chrono::steady_clock::now() - sent)
                                      .count()));

  ASSERT_TRUE(status) << "still running 3 s after SIGTERM";
  ASSERT_TRUE(WIFEXITED(*status));
  EXPECT_EQ(WEXITSTATUS(*status), 128 + SIGTERM);
  termios after{};
  ASSERT_EQ(tcgetattr(slave_, &after), 0);
  EXPECT_TRUE(SameModes(after, before_));
  EXPECT_EQ(fcntl(output_, F_GETFL) & O_NONBLOCK, 0) << "the output is left non-blocking";
}

TEST_F(TerminalPair, AnEndOnAStuckTerminalDiscardsItsOutputForTheRestoreAndTheClosingText) {
  // The child switches its modes on, then waits for the word to write a
  // frame, which the test gives once the terminal's output is full.
  std::array<int, 2> ready{};
  std::array<int, 2> go{};
  ASSERT_EQ(pipe(ready.data()), 0);
  ASSERT_EQ(pipe(go.data()), 0);
  ChildProcess child([&] {
    InstallTerminalHandlers();
    SetClosingText("mopkit: the record\n");
    if (!TakeTerminal(slave_, slave_)) _exit(2);
    SwitchMode("\x1b[?7l", "\x1b[?7h");
    char byte = 0;
    if (write(ready[1], "r", 1) != 1 || read(go[0], &byte, 1) != 1) _exit(3);
    while (true) WriteToTerminal(std::string(1000, '#'));
  });
  char byte = 0;
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  const int fd = open(ttyname(slave_), O_WRONLY | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(fd, 0);
  const std::string filler(4096, 'x');
  size_t filled = 0;
  // The pseudo-terminal moves what it was given on a while after a write
  // says it is full, which makes room again: fill it until it stays full.
  for (size_t round = 1; round > 0;) {
    round = 0;
    for (ssize_t put = 0; (put = write(fd, filler.data(), filler.size())) > 0;) round += put;
    filled += round;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  close(fd);
  ASSERT_EQ(write(go[1], "g", 1), 1);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  kill(child.pid(), SIGTERM);
  const std::optional<int> status = child.wait(std::chrono::seconds(3));
  for (const int end : {ready[0], ready[1], go[0], go[1]}) close(end);
  ASSERT_TRUE(status) << "still running 3 s after SIGTERM";
  ASSERT_TRUE(WIFEXITED(*status));
  EXPECT_EQ(WEXITSTATUS(*status), 128 + SIGTERM);

  // The terminal reads again: the modes, part of what it had taken before it
  // stopped, then a sequence it was left inside cancelled, the scroll region
  // and the modes put back, and the closing text.
  ASSERT_EQ(fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK), 0);
  std::string out;
  std::array<char, 4096> buffer{};
  for (ssize_t got = 0; (got = read(master_, buffer.data(), buffer.size())) > 0;) {
    out.append(buffer.data(), static_cast<size_t>(got));
  }
  const std::string end = "\x18\x1b[r\x1b[?7h\x1b[?2004lmopkit: the record\r\n";
  EXPECT_TRUE(out.ends_with(end)) << testing::PrintToString(out.substr(out.size() - 80));
  EXPECT_LT(out.size(), filled / 2) << "the output the terminal had not taken was kept";
}

INSTANTIATE_TEST_SUITE_P(Outputs, StuckOutput,
                         testing::Values(StuckCase{"terminal", Output::kTerminal},
                                         StuckCase{"socket", Output::kSocket}),
                         [](const testing::TestParamInfo<StuckCase>& case_info) {
                           return std::string(case_info.param.name);
                         });

struct ElementCase {
  const char* name;
  std::string bytes;
  size_t position;
  size_t end;
};

TEST(ElementEnd, FindsWhereTheSequenceOrCharacterAPositionFallsInEnds) {
  const ElementCase cases[] = {
      {"at the start", "\x1b[H", 0, 0},
      {"between two sequences", "\x1b[H\x1b[2J", 3, 3},
      {"in a cursor move", "\x1b[12;34Hx", 4, 8},
      {"just after the ESC", "\x1b[0;1;37;44mx", 1, 12},
      {"in a two-byte sequence", "\x1bMx", 1, 2},
      {"in a sequence with an intermediate", "\x1b[3 qx", 3, 5},
      {"in a three-byte character",
       "a\xe2\x95\x90"
       "b",
       2, 4},
      {"in a string ended by BEL", "\x1b]12;red\x07x", 4, 9},
      {"in a string ended by ST", "\x1b]12;red\x1b\\x", 4, 10},
      {"in a sequence unfinished at the end", "ab\x1b[12", 4, 6},
      {"in plain text", "plain text", 5, 5},
  };
  for (const ElementCase& c : cases) EXPECT_EQ(ElementEnd(c.bytes, c.position), c.end) << c.name;
}

}  // namespace
}  // namespace mopkit
