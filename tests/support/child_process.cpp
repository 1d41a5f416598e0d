/*
 * Runs test code in a forked child and collects what it writes, with each wait bounded by a
 * deadline on the steady clock. The destructor and `wait` share `pid_`, which is positive only
 * while a child remains to be reaped.
 */
#include "tests/support/child_process.h"

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <thread>

namespace mopkit {

ChildProcess::ChildProcess(const std::function<void()>& body) {
  std::fflush(nullptr);  // nothing buffered is written twice
  pid_ = fork();
  if (pid_ != 0) return;
  try {
    body();
  } catch (...) {
    _exit(111);
  }
  // `_exit` skips the exit handlers and static destructors that the child inherited from the test
  // process.
  _exit(0);
}

ChildProcess::~ChildProcess() {
  // Covers a failed fork and a child already reaped; `kill` with -1 would signal every process it
  // may.
  if (pid_ <= 0) return;
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
}

std::optional<int> ChildProcess::wait(std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  int status = 0;
  while (waitpid(pid_, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() >= deadline) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
      pid_ = -1;
      return std::nullopt;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  pid_ = -1;
  return status;
}

std::string ReadUntilClosed(int fd, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  std::string text;
  std::array<char, 4096> buffer{};
  while (true) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return text;
    pollfd input{fd, POLLIN, 0};
    if (poll(&input, 1, static_cast<int>(left.count())) < 0 && errno != EINTR) return text;
    // After a timeout or an interrupting signal, the loop goes back to the deadline check.
    if (input.revents == 0) continue;
    const ssize_t got = read(fd, buffer.data(), buffer.size());
    if (got <= 0) return text;
    text.append(buffer.data(), static_cast<size_t>(got));
  }
}

}  // namespace mopkit
