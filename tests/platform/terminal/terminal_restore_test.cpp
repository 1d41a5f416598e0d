#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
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

#include "platform/terminal/closing_text.h"
#include "platform/terminal/terminal_modes.h"
#include "platform/terminal/terminal_signals.h"
#include "tests/support/child_process.h"
#include "tests/support/pty_and_pipe.h"

namespace mopkit {
namespace {

// The modes the terminal had before the test, to compare the restore's with.
class TerminalPair : public test_support::PtyAndPipe {
 protected:
  void SetUp() override {
    PtyAndPipe::SetUp();
    ASSERT_EQ(tcgetattr(slave_, &before_), 0);
  }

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

  ASSERT_TRUE(SwitchMode("[wrap off]", "[wrap on]"));
  ASSERT_TRUE(SwitchMode("", "[cursor shown]"));
  // An undo that does not fit with the others: the mode is not switched on.
  EXPECT_FALSE(SwitchMode("[too many]", std::string(kUndoCapacity - 20, 'u')));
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
    if (!SwitchMode("\x1b[?7l", "\x1b[?7h")) _exit(4);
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
    if (!SwitchMode("[on]", "[undo]")) _exit(4);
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
  std::string_view record;  // the closing text, sent to the terminal; none when empty
};

void PrintTo(const StuckCase& c, std::ostream* out) { *out << c.name; }

// A terminal that has stopped reading: nothing more fits in its output. The
// terminal fills up with the program's own frames; a socket is full before
// the program starts.
class StuckOutput : public TerminalPair, public testing::WithParamInterface<StuckCase> {
 protected:
  void SetUp() override {
    TerminalPair::SetUp();
    std::array<char, 4096> filler{};
    filler.fill('x');
    if (GetParam().output == Output::kTerminal) {
      output_ = slave_;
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

// Writes to the terminal on `slave` until nothing more fits, even once the
// pty has moved what it holds on to the reading side.
void FillUntilFull(int slave) {
  const int fd = open(ttyname(slave), O_WRONLY | O_NOCTTY | O_NONBLOCK);
  std::array<char, 4096> filler{};
  filler.fill('x');
  for (int full_rounds = 0; full_rounds < 3;) {
    bool wrote = false;
    while (write(fd, filler.data(), filler.size()) > 0) wrote = true;
    full_rounds = wrote ? 0 : full_rounds + 1;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  close(fd);
}

// The terminal's own queue once the program has ended: what a terminal that
// reads again gets.
std::string Drain(int master) {
  const int flags = fcntl(master, F_GETFL);
  fcntl(master, F_SETFL, flags | O_NONBLOCK);
  std::string out;
  std::array<char, 4096> buffer{};
  for (ssize_t got; (got = read(master, buffer.data(), buffer.size())) > 0;) {
    out.append(buffer.data(), static_cast<size_t>(got));
  }
  fcntl(master, F_SETFL, flags);
  return out;
}

TEST_P(StuckOutput, AnEndingSignalEndsTheProgramAndRestoresTheModes) {
  const StuckCase& c = GetParam();
  ChildProcess child([&] {
    InstallTerminalHandlers();
    if (!c.record.empty()) SetClosingText(c.record);
    if (!TakeTerminal(slave_, output_)) _exit(2);
    if (!SwitchMode("\x1b[?7l", "\x1b[?7h")) _exit(4);
    if (!SwitchMode("[push]", "[pop]", Undo::kOnce)) _exit(4);
    (void)!write(write_end_, "r", 1);  // every mode is on
    const std::string frame(10'000, '#');
    while (true) WriteToTerminal(frame);
  });
  close_write_end();
  if (c.output == Output::kTerminal) {
    char ready = 0;
    ASSERT_EQ(read(read_end_, &ready, 1), 1) << "the child ended before its modes were on";
    FillUntilFull(slave_);
  } else {
    ASSERT_TRUE(WaitForRawInput(slave_));
  }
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
  if (c.output == Output::kTerminal) {
    // What the terminal had not taken was given up; what it gets when it
    // reads again is the frame cut off (CAN), the whole scroll region, the
    // undo of every mode (the one sent once only too, as it had not gone
    // out) and then the record.
    const std::string queued = Drain(master_);
    const std::string end =
        "\x18\x1b[r[pop]\x1b[?7h" + std::string(kPasteOff) + std::string(c.record);
    EXPECT_TRUE(queued.ends_with(end)) << testing::PrintToString(
        queued.substr(queued.size() - std::min<size_t>(60, queued.size())));
  }
}

INSTANTIATE_TEST_SUITE_P(Outputs, StuckOutput,
                         testing::Values(StuckCase{"terminal", Output::kTerminal, ""},
                                         StuckCase{"terminal_with_a_record", Output::kTerminal,
                                                   "[record]"},
                                         StuckCase{"socket", Output::kSocket, ""}),
                         [](const testing::TestParamInfo<StuckCase>& case_info) {
                           return std::string(case_info.param.name);
                         });

// The terminal took the restore, then stopped reading before the record:
// what it has not taken is given up and the restore and the whole record are
// written again, so that it gets them once it reads again; but for an undo
// sent once only, which went out whole with the restore.
TEST_F(TerminalPair, ARecordThatFindsTheTerminalStuckIsWrittenAgainAfterTheRestore) {
  close_write_end();
  // Should the pty find room again after it seemed full, the record simply
  // fits: tried again until the terminal stayed full.
  std::string queued;
  bool given_up = false;
  for (int attempt = 0; attempt < 5 && !given_up; ++attempt) {
    ChildProcess child([&] {
      close(read_end_);
      if (!TakeTerminal(slave_, slave_)) _exit(2);
      if (!SwitchMode("\x1b[?7l", "\x1b[?7h")) _exit(4);
      if (!SwitchMode("[push]", "[pop]", Undo::kOnce)) _exit(4);
      RestoreTerminal();
      FillUntilFull(slave_);
      _exit(WriteToTerminalWithinBudget("[record]") == 0 ? 0 : 5);
    });
    const std::optional<int> status = child.wait(std::chrono::seconds(5));
    ASSERT_TRUE(status);
    ASSERT_TRUE(WIFEXITED(*status));
    EXPECT_EQ(WEXITSTATUS(*status), 0);
    queued = Drain(master_);
    given_up = queued.find("\x18\x1b[r") != std::string::npos;
  }
  ASSERT_TRUE(given_up) << "the terminal never stayed full";
  EXPECT_TRUE(queued.ends_with("\x18\x1b[r\x1b[?7h" + std::string(kPasteOff) + "[record]"))
      << testing::PrintToString(queued.substr(queued.size() - std::min<size_t>(60, queued.size())));
}

}  // namespace
}  // namespace mopkit
