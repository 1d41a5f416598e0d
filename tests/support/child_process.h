#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>

namespace mopkit {

// A forked child that runs `body` and then ends with status 0 (or 111 when
// `body` throws); `body` may end it otherwise. A child still running when
// this goes out of scope is killed.
class ChildProcess {
 public:
  explicit ChildProcess(const std::function<void()>& body);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t pid() const { return pid_; }
  // The wait status once the child has ended, or nothing when it has not
  // within `limit` (it is killed then).
  std::optional<int> wait(std::chrono::milliseconds limit);

 private:
  pid_t pid_ = -1;
};

// Everything written to the pipe's read end `fd` until every writer has
// closed it, or until `limit` has passed.
std::string ReadUntilClosed(int fd, std::chrono::milliseconds limit);

}  // namespace mopkit
