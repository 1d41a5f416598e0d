#include "platform/terminal/terminal_restore.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <string>
#include <thread>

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

  EXPECT_EQ(read_all(), "[wrap off]screen[cursor shown][wrap on]");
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
  EXPECT_EQ(received.size(), frame.size());
  EXPECT_TRUE(received == frame);
}

}  // namespace
}  // namespace mopkit
