#include "platform/terminal/closing_text.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

#include "platform/terminal/terminal_modes.h"
#include "platform/terminal/terminal_signals.h"
#include "tests/support/child_process.h"
#include "tests/support/pty_and_pipe.h"

namespace mopkit {
namespace {

using namespace std::chrono_literals;

TEST(ClosingText, GoesToAPipeWholeAsLastSetAndOnlyOnce) {
  std::array<int, 2> ends{};
  ASSERT_EQ(pipe(ends.data()), 0);
  SetClosingOutput(ends[1]);
  EXPECT_FALSE(ClosingTextOnTheTerminal());
  SetClosingText("the first record\n");
  SetClosingText("the record\n");
  EXPECT_EQ(SendClosingText(), 0);
  EXPECT_EQ(SendClosingText(), 0);  // forgotten once sent
  SetClosingOutput(-1);
  EXPECT_TRUE(ClosingTextOnTheTerminal());
  close(ends[1]);
  EXPECT_EQ(ReadUntilClosed(ends[0], 1s), "the record\n");
  close(ends[0]);
}

TEST(ClosingText, AFailedWriteGivesItsErrno) {
  const int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(full, 0);
  SetClosingOutput(full);
  SetClosingText("the record\n");
  EXPECT_EQ(SendClosingText(), ENOSPC);
  SetClosingOutput(-1);
  close(full);
}

// An ending signal sends the record and then the note to standard error, as
// the program's own end does.
TEST(ClosingText, TheNoteGoesToStandardErrorAfterTheRecordAlsoOnAnEndBySignal) {
  std::array<int, 2> record{};
  std::array<int, 2> errors{};
  ASSERT_EQ(pipe(record.data()), 0);
  ASSERT_EQ(pipe(errors.data()), 0);
  ChildProcess child([&] {
    InstallTerminalHandlers();
    if (dup2(errors[1], STDERR_FILENO) < 0) _exit(2);
    SetClosingOutput(record[1]);
    SetClosingText("the record\n");
    SetClosingNote("the first note\n");
    SetClosingNote("mopkit: the note\n");
    raise(SIGTERM);
    _exit(3);
  });
  close(record[1]);
  close(errors[1]);
  const std::optional<int> status = child.wait(3s);
  ASSERT_TRUE(status);
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 128 + SIGTERM) << *status;
  EXPECT_EQ(ReadUntilClosed(record[0], 1s), "the record\n");
  EXPECT_EQ(ReadUntilClosed(errors[0], 1s), "mopkit: the note\n");
  close(record[0]);
  close(errors[0]);
}

// The note goes where standard error is, with or without a record, whatever
// standard output is: here a terminal, with standard error a pipe (a run
// with -q --trash whose note names a trash passed over).
TEST(ClosingText, TheNoteGoesToStandardErrorWithoutARecordWhateverStandardOutputIs) {
  std::array<int, 2> errors{};
  ASSERT_EQ(pipe(errors.data()), 0);
  ChildProcess child([&] {
    const int terminal = posix_openpt(O_RDWR | O_NOCTTY);
    if (terminal < 0 || grantpt(terminal) != 0 || unlockpt(terminal) != 0) _exit(2);
    const int side = open(ptsname(terminal), O_RDWR | O_NOCTTY);
    if (side < 0 || dup2(side, STDOUT_FILENO) < 0 || dup2(errors[1], STDERR_FILENO) < 0) {
      _exit(2);
    }
    if (isatty(STDOUT_FILENO) == 0) _exit(4);
    SetClosingOutput(-1);
    SetClosingNote("mopkit: the note\n");
    SendClosingText();
    _exit(0);
  });
  close(errors[1]);
  const std::optional<int> status = child.wait(3s);
  ASSERT_TRUE(status);
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
  EXPECT_EQ(ReadUntilClosed(errors[0], 1s), "mopkit: the note\n");
  close(errors[0]);
}

class ClosingTextOnTheTerminal : public test_support::PtyAndPipe {};

TEST_F(ClosingTextOnTheTerminal,
       AnEndOnAStuckTerminalDiscardsItsOutputForTheRestoreAndTheClosingText) {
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
    if (!SwitchMode("\x1b[?7l", "\x1b[?7h")) _exit(4);
    char byte = 0;
    if (write(ready[1], "r", 1) != 1 || read(go[0], &byte, 1) != 1) _exit(3);
    while (true) WriteToTerminal(std::string(1000, '#'));
  });
  char byte = 0;
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  const int fd = open(ttyname(slave_), O_WRONLY | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(fd, 0);
  const std::string filler(4096, 'x');
  // The terminal passes what it holds on towards its reader in the
  // background, which makes room again: it is full once it stays so.
  size_t filled = 0;
  for (int refused = 0; refused < 5;) {
    const ssize_t put = write(fd, filler.data(), filler.size());
    if (put > 0) {
      filled += static_cast<size_t>(put);
      refused = 0;
    } else {
      ++refused;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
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

}  // namespace
}  // namespace mopkit
