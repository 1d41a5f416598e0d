#pragma once

#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

#include <array>
#include <string>

namespace mopkit::test_support {

// A pseudo-terminal whose terminal side (`slave_`) stands for the program's
// input, and a pipe that stands for the terminal's output, so the test reads
// exactly what was written. Link with util for openpty.
class PtyAndPipe : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(openpty(&master_, &slave_, nullptr, nullptr, nullptr), 0);
    std::array<int, 2> ends{};
    ASSERT_EQ(pipe(ends.data()), 0);
    read_end_ = ends[0];
    write_end_ = ends[1];
  }
  void TearDown() override {
    for (const int fd : {master_, slave_, read_end_, write_end_}) {
      if (fd >= 0) close(fd);
    }
  }

  // The test's own copy of the write end: once it is closed, the pipe ends
  // when the writer's does.
  void close_write_end() {
    close(write_end_);
    write_end_ = -1;
  }
  // What the pipe holds once every writer has closed it.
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
};

}  // namespace mopkit::test_support
