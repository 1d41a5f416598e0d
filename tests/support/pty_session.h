#pragma once

#include <sys/resource.h>
#include <sys/types.h>
#include <termios.h>
#include <vterm.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/support/terminal_screen.h"

namespace mopkit::e2e {

// The screen as the harness reads it back.
using test_support::Cell;
using test_support::CodePoints;
using test_support::CursorPosition;
using test_support::DecodeUtf8;
using test_support::EncodeUtf8;
using test_support::TerminalScreen;

using std::chrono::milliseconds;

// Long enough for a whole screen's pause on a loaded machine.
inline constexpr milliseconds kPatience{15000};

// The built program under test.
std::filesystem::path MopkitBinary();

// Where one of the child's standard streams goes.
enum class Stream {
  kTerminal,          // the pseudo-terminal
  kNull,              // /dev/null
  kPipe,              // a pipe that the session reads (output streams only)
  kOtherTerminal,     // another pseudo-terminal, not the controlling one, in raw mode;
                      // what goes to it is read back as piped output
  kTerminalReadOnly,  // the pseudo-terminal opened for reading only (input only)
};

struct Launch {
  std::vector<std::string> args;
  std::filesystem::path working_dir;  // empty: the test's own
  int rows = 25;
  int columns = 80;
  std::string term = "xterm-256color";
  std::vector<std::pair<std::string, std::string>> environment;  // added to the inherited one
  Stream input = Stream::kTerminal;
  Stream output = Stream::kTerminal;
  Stream errors = Stream::kTerminal;
  std::filesystem::path program = MopkitBinary();
  // MOPKIT's own binary gets --fast before its arguments, unless they choose
  // the clock themselves (--fast, --no-fast): every pause takes a tenth of
  // its time. False for a test of what happens across the pauses' real
  // lengths. A program that starts MOPKIT passes the option on itself.
  bool fast_clock = true;
};

struct ExitStatus {
  bool exited = false;  // false: ended by a signal
  int code = 0;
  int signal = 0;
  // What a shell reports as $?.
  int shell_status() const { return exited ? code : 128 + signal; }
};

// The modes that matter to a user's shell after the program.
bool SameTerminalModes(const termios& a, const termios& b);

// A file descriptor, closed when it goes.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  ~UniqueFd() { reset(); }
  UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    if (this != &other) {
      reset();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  void reset();

 private:
  int fd_ = -1;
};

// A program running in a pseudo-terminal whose output feeds a terminal
// emulator. Every wait reads the output as it comes; nothing else does, so a
// test reads the screen between waits. The child is killed and reaped when
// the session ends.
class PtySession {
 public:
  explicit PtySession(const Launch& launch);
  ~PtySession();
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  pid_t pid() const { return pid_; }
  const TerminalScreen& screen() const { return screen_; }

  // Input as the terminal sends it (keys follow its current key modes).
  void press(VTermKey key, VTermModifier modifier = VTERM_MOD_NONE);
  void type(std::string_view ascii);
  void send(std::string_view bytes);
  void signal(int number);
  // The terminal window takes a new size; the program gets SIGWINCH.
  void resize(int rows, int columns);
  // The terminal window is closed: the pseudo-terminal hangs up.
  void hang_up() { master_.reset(); }

  bool wait_until(const std::function<bool()>& condition, milliseconds timeout = kPatience);
  bool wait_for_text(int row, int column, std::string_view utf8, milliseconds timeout = kPatience);
  // Reads output until none has come for `quiet` (or `limit` has passed).
  void settle(milliseconds quiet = milliseconds(250), milliseconds limit = kPatience);
  void pump_for(milliseconds duration);
  std::optional<ExitStatus> wait_for_exit(milliseconds timeout = kPatience);
  // Waits for the end without reading the terminal, as a terminal that has
  // stopped reading would.
  std::optional<ExitStatus> wait_for_exit_unread(milliseconds timeout);
  // What the program wrote that the terminal has not read yet.
  size_t unread_bytes() const;

  bool running() const { return !status_; }
  // Everything the program wrote to the terminal, and to piped streams.
  const std::string& output() const { return output_; }
  size_t bytes_written() const { return output_.size(); }
  const std::string& piped_output() const { return piped_output_; }
  const std::string& piped_errors() const { return piped_errors_; }

  const termios& modes_at_start() const { return modes_at_start_; }
  termios modes_now() const;

  // CPU time the program has used so far (user and system).
  std::chrono::nanoseconds cpu_time() const;
  // From the start to the end (or to now while it runs).
  std::chrono::nanoseconds wall_time() const;

 private:
  // Reads what is there, waiting at most `wait`; reaps the child if it ended.
  void pump(milliseconds wait);
  void reap(bool block);

  TerminalScreen screen_;
  UniqueFd master_;
  UniqueFd slave_;  // held open so the output stays readable after the end
  UniqueFd output_pipe_;
  UniqueFd errors_pipe_;
  // The other terminal's side, held open for as long as the session lasts.
  UniqueFd other_side_;
  pid_t pid_ = -1;
  std::chrono::steady_clock::time_point started_;
  std::chrono::steady_clock::time_point ended_;
  std::optional<ExitStatus> status_;
  rusage usage_{};
  termios modes_at_start_{};
  std::string output_;
  std::string piped_output_;
  std::string piped_errors_;
};

}  // namespace mopkit::e2e
