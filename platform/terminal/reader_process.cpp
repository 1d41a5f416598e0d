/*
 * Spawns a helper with its output on a pipe, gathers what it says without blocking, and judges the
 * result after it has been reaped. The caller polls output_fd() and calls read_available() until
 * it returns true; only then can answer() give a line. A status_ of -1 means the child is not
 * reaped yet, and the destructor, end() and answer() all go by it.
 */
#include "platform/terminal/reader_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <ctime>

#include "platform/terminal/terminal_signals.h"

extern char** environ;

namespace mopkit {

namespace {

// More than any answer holds: a helper that says more is not trusted.
constexpr size_t kLongestAnswer = 4096;

}  // namespace

std::unique_ptr<ReaderProcess> ReaderProcess::Start(const std::string& program,
                                                    const std::vector<std::string>& arguments,
                                                    int file_fd) {
  std::array<int, 2> pipe{};
  // Non-blocking, so that read_available() gets EAGAIN instead of waiting when the pipe is empty.
  if (::pipe2(pipe.data(), O_CLOEXEC | O_NONBLOCK) != 0) return nullptr;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // These actions run in the child in the order added: the descriptors must be copied to 0 and 1
  // before everything above 2 is closed.
  posix_spawn_file_actions_adddup2(&actions, file_fd, STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, pipe[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  // Not the terminal, whatever else the launcher holds open.
  posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none;
  sigemptyset(&none);
  sigset_t all;
  sigfillset(&all);
  // Blocked and ignored signals would otherwise be inherited through the exec.
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int failed =
      posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
  // The parent's write end is closed here as well; while it stayed open, the read end would never
  // report end of file.
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  ::close(pipe[1]);
  if (failed != 0) {
    ::close(pipe[0]);
    return nullptr;
  }
  SetCompanionProcess(pid);
  return std::unique_ptr<ReaderProcess>(new ReaderProcess(pid, pipe[0]));
}

ReaderProcess::~ReaderProcess() {
  // A reaped pid may already belong to another process, so the kill is only for a child not yet
  // waited for.
  if (status_ == -1) {
    SetCompanionProcess(0);
    ::kill(pid_, SIGKILL);
  }
  end();
}

void ReaderProcess::end() {
  if (output_fd_ >= 0) ::close(output_fd_);
  output_fd_ = -1;
  // Already reaped, as when the destructor follows a finished read_available(): a second wait
  // would have no child to find.
  if (status_ != -1) return;
  SetCompanionProcess(0);
  // Its output closes just before it exits; one that lingers after that is
  // not waited for long.
  int status = 0;
  // At most 200 tries with a millisecond between them, so roughly a fifth of a second before the
  // kill.
  for (int tries = 0; tries < 200; ++tries) {
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      status_ = status;
      return;
    }
    const timespec millisecond{0, 1'000'000};
    ::nanosleep(&millisecond, nullptr);
  }
  ::kill(pid_, SIGKILL);
  while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  status_ = status;
}

bool ReaderProcess::read_available() {
  if (output_fd_ < 0) return true;
  std::array<char, 512> bytes{};
  while (true) {
    const ssize_t count = ::read(output_fd_, bytes.data(), bytes.size());
    if (count > 0) {
      said_.append(bytes.data(), static_cast<size_t>(count));
      // Exactly 4096 bytes are still accepted, newline included; one more ends the helper and
      // voids its answer.
      if (said_.size() <= kLongestAnswer) continue;
      too_long_ = true;
    } else if (count < 0 && errno == EINTR) {
      continue;
    } else if (count < 0 && errno == EAGAIN) {
      return false;
    }
    // Reached at end of file, on a read error other than EINTR or EAGAIN, and when too much was
    // said.
    end();
    return true;
  }
}

std::optional<std::string> ReaderProcess::answer() const {
  if (status_ == -1 || too_long_ || !WIFEXITED(status_) || WEXITSTATUS(status_) != 0) {
    return std::nullopt;
  }
  const size_t newline = said_.find('\n');
  // The first newline must be the last byte: "abc\n" gives "abc", while "abc" and "abc\ndef\n"
  // give nothing.
  if (newline == std::string::npos || newline + 1 != said_.size()) return std::nullopt;
  return said_.substr(0, newline);
}

}  // namespace mopkit
