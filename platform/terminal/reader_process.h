#pragma once

#include <sys/types.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace mopkit {

// A helper program run beside the program to read one file and answer with
// one line, so that nothing in the file can reach the terminal, hold up a
// key or take the program down with it.
//
// The helper gets the file on its standard input, a pipe on its standard
// output, /dev/null for standard error and no other descriptor, with every
// signal at its default and none blocked. While it runs it is stopped and
// continued with the program, and killed at any end (terminal_signals.h).
// One runs at a time.
class ReaderProcess {
 public:
  // Starts `program` with `arguments` (argv[0] is `program`); none when it
  // cannot start.
  static std::unique_ptr<ReaderProcess> Start(const std::string& program,
                                              const std::vector<std::string>& arguments,
                                              int file_fd);
  // Kills the helper if it still runs, and reaps it.
  ~ReaderProcess();
  ReaderProcess(const ReaderProcess&) = delete;
  ReaderProcess& operator=(const ReaderProcess&) = delete;

  pid_t pid() const { return pid_; }
  // The pipe to poll for the answer; -1 once it has come.
  int output_fd() const { return output_fd_; }
  // Reads what has come, without waiting; true once the helper has ended
  // (the pipe closed, or more said than an answer may hold) and is reaped.
  bool read_available();
  // The answer's line, without its newline: only from a helper that ended
  // by itself with status 0 after saying exactly one line.
  std::optional<std::string> answer() const;

 private:
  ReaderProcess(pid_t pid, int output_fd) : pid_(pid), output_fd_(output_fd) {}
  void end();

  pid_t pid_;
  int output_fd_;
  std::string said_;
  bool too_long_ = false;
  int status_ = -1;  // as waitpid gives it; -1 while it runs
};

}  // namespace mopkit
