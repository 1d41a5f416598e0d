/*
 * Runs a program as a child on a pseudo-terminal and records what it writes, the terminal's bytes
 * going both into a log and into a terminal emulator. The constructor prepares descriptors,
 * arguments and environment, then forks. After that pump() does the reading, and wait_until(),
 * settle() and pump_for() call it in a loop. reap() stores the exit status, and from then on
 * signal() and the destructor leave the pid alone. Input goes the other way: the emulator encodes
 * keys and hands the bytes to send(), which writes them to the master.
 */
#include "tests/support/pty_session.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <system_error>

extern char** environ;

namespace mopkit::e2e {

namespace {

using Clock = std::chrono::steady_clock;

// The reason is taken from errno, so nothing that could overwrite errno may run between the
// failing call and this one.
void Check(bool ok, const char* what) {
  if (!ok) throw std::system_error(errno, std::generic_category(), what);
}

// An entry without '=' is all name: find() gives npos and substr() then takes the whole text.
std::string_view NameOf(std::string_view assignment) {
  return assignment.substr(0, assignment.find('='));
}

// The inherited environment, less what would make the program see another
// terminal than the one it runs in, or change its defaults: a UTF-8 locale
// and neither MOPKIT_TRASH nor MOPKIT_FAST unless the test sets them.
std::vector<std::string> ChildEnvironment(const Launch& launch) {
  // TMUX and STY: a multiplexer that the tests run under is not the session's.
  constexpr std::string_view kDropped[] = {"TERM",        "NO_COLOR", "COLORTERM", "COLUMNS",
                                           "LINES",       "TMUX",     "STY",       "MOPKIT_TRASH",
                                           "MOPKIT_FAST", "LC_ALL",   "LC_CTYPE",  "LANG"};
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view name = NameOf(*entry);
    const bool dropped =
        std::find(std::begin(kDropped), std::end(kDropped), name) != std::end(kDropped);
    // An inherited value that the test replaces is left out, because a lookup that meets a name
    // twice usually takes the first, which would be the inherited one.
    const bool replaced =
        std::any_of(launch.environment.begin(), launch.environment.end(),
                    [name](const auto& variable) { return variable.first == name; });
    if (!dropped && !replaced) environment.emplace_back(*entry);
  }
  environment.push_back("TERM=" + launch.term);
  // LC_ALL outranks LANG and LC_CTYPE, so a test that wants another locale must set LC_ALL itself;
  // with LANG alone it still gets C.UTF-8.
  const bool locale_set =
      std::any_of(launch.environment.begin(), launch.environment.end(),
                  [](const auto& variable) { return variable.first == "LC_ALL"; });
  if (!locale_set) environment.push_back("LC_ALL=C.UTF-8");
  for (const auto& [name, value] : launch.environment) environment.push_back(name + "=" + value);
  return environment;
}

// Whether --fast goes before the arguments (see Launch::fast_clock).
bool RunsFast(const Launch& launch) {
  const auto chooses_the_clock = [](const std::string& arg) {
    return arg == "--fast" || arg == "--no-fast";
  };
  return launch.fast_clock && launch.program == MopkitBinary() &&
         std::none_of(launch.args.begin(), launch.args.end(), chooses_the_clock);
}

// The pointers lead into the strings themselves, so the vector must outlive them and stay
// unchanged until execve. The null at the end is what execve stops at.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

std::chrono::nanoseconds Duration(const timeval& time) {
  return std::chrono::seconds(time.tv_sec) + std::chrono::microseconds(time.tv_usec);
}

}  // namespace

// Setting -1 makes a second call harmless, so a master closed by hang_up() is not closed again by
// the destructor.
void UniqueFd::reset() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}

std::filesystem::path MopkitBinary() { return MOPKIT_BINARY; }

bool SameTerminalModes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::equal(std::begin(a.c_cc), std::end(a.c_cc), b.c_cc) &&
         cfgetispeed(&a) == cfgetispeed(&b) && cfgetospeed(&a) == cfgetospeed(&b);
}

PtySession::PtySession(const Launch& launch) : screen_(launch.rows, launch.columns) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(launch.rows);
  size.ws_col = static_cast<unsigned short>(launch.columns);
  int master = -1;
  int slave = -1;
  Check(openpty(&master, &slave, nullptr, nullptr, &size) == 0, "openpty");
  master_ = UniqueFd(master);
  slave_ = UniqueFd(slave);
  // Close-on-exec keeps these descriptors out of the program, which gets only the copies that dup2
  // makes. A master left open in the child would keep the terminal from hanging up in hang_up().
  fcntl(master, F_SETFD, FD_CLOEXEC);
  fcntl(slave, F_SETFD, FD_CLOEXEC);
  Check(tcgetattr(slave, &modes_at_start_) == 0, "tcgetattr");
  screen_.set_reply_sink([this](std::string_view bytes) { send(bytes); });

  const UniqueFd null(open("/dev/null", O_RDWR | O_CLOEXEC));
  Check(static_cast<bool>(null), "open /dev/null");
  // Pipes as {read end, write end}; the child writes, the session reads.
  std::array<UniqueFd, 2> output_pipe;
  std::array<UniqueFd, 2> errors_pipe;
  for (auto [stream, ends] :
       {std::pair{launch.output, &output_pipe}, std::pair{launch.errors, &errors_pipe}}) {
    // A null or terminal stream leaves its pair empty, and pump() later skips it.
    if (stream != Stream::kPipe) continue;
    std::array<int, 2> fds{};
    Check(pipe2(fds.data(), O_CLOEXEC) == 0, "pipe2");
    (*ends)[0] = UniqueFd(fds[0]);
    (*ends)[1] = UniqueFd(fds[1]);
  }

  // Another terminal, raw so that what is written reads back as it was.
  UniqueFd other_master;
  UniqueFd read_only;
  if (launch.input == Stream::kOtherTerminal || launch.output == Stream::kOtherTerminal) {
    int other = -1;
    int side = -1;
    Check(openpty(&other, &side, nullptr, nullptr, &size) == 0, "openpty");
    fcntl(other, F_SETFD, FD_CLOEXEC);
    fcntl(side, F_SETFD, FD_CLOEXEC);
    termios raw{};
    Check(tcgetattr(side, &raw) == 0, "tcgetattr");
    cfmakeraw(&raw);
    Check(tcsetattr(side, TCSANOW, &raw) == 0, "tcsetattr");
    other_master = UniqueFd(other);
    other_side_ = UniqueFd(side);
  }
  if (launch.input == Stream::kTerminalReadOnly) {
    // O_NOCTTY keeps the test process from taking this terminal as its own controlling one.
    read_only = UniqueFd(open(ptsname(master), O_RDONLY | O_NOCTTY | O_CLOEXEC));
    Check(static_cast<bool>(read_only), "open the terminal for reading");
  }

  // Everything the child needs is made before the fork: after it, only
  // async-signal-safe calls.
  std::vector<std::string> arguments{launch.program.string()};
  if (RunsFast(launch)) arguments.emplace_back("--fast");
  arguments.insert(arguments.end(), launch.args.begin(), launch.args.end());
  std::vector<std::string> environment = ChildEnvironment(launch);
  std::vector<char*> argv = Pointers(arguments);
  std::vector<char*> envp = Pointers(environment);
  const std::string directory = launch.working_dir.string();
  // Input is passed an empty pipe end, so kPipe for input falls through to /dev/null, as kNull
  // does.
  const auto source = [&](Stream stream, const UniqueFd& pipe_end) {
    if (stream == Stream::kTerminal) return slave;
    if (stream == Stream::kTerminalReadOnly) return read_only.get();
    if (stream == Stream::kOtherTerminal) return other_side_.get();
    if (stream == Stream::kPipe && pipe_end) return pipe_end.get();
    return null.get();
  };
  const int input = source(launch.input, UniqueFd());
  const int output = source(launch.output, output_pipe[1]);
  const int errors = source(launch.errors, errors_pipe[1]);

  started_ = Clock::now();
  pid_ = fork();
  Check(pid_ >= 0, "fork");
  if (pid_ == 0) {
    // A blocked signal mask and ignored signals both survive execve, so what the test runner set
    // is undone here; otherwise the program might never see a signal that a test sends.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGTSTP, SIGTTIN, SIGTTOU}) {
      std::signal(number, SIG_DFL);
    }
    // A crash that a test provokes leaves no core file behind.
    const rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    // The order matters: only a session leader without a controlling terminal can take one. It
    // also makes the child's pid a process group id, which the destructor relies on.
    setsid();
    ioctl(slave, TIOCSCTTY, 0);
    dup2(input, STDIN_FILENO);
    dup2(output, STDOUT_FILENO);
    dup2(errors, STDERR_FILENO);
    // As in a shell, 126 and 127 tell a launch that failed: 126 for a directory that cannot be
    // entered, 127 for a program that cannot be executed. _exit leaves the exit handlers and stdio
    // buffers copied from the parent alone.
    if (!directory.empty() && chdir(directory.c_str()) != 0) _exit(126);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  // The writing ends stay in the local arrays and close when the constructor returns. Were they
  // kept, the pipes would never reach their end after the child closes its copies.
  output_pipe_ = std::move(output_pipe[0]);
  errors_pipe_ = std::move(errors_pipe[0]);
  // This move empties other_master, so the next line then does nothing and the side stays open.
  // With input only, the next line puts the master in place of the side, of which the child has
  // its own copy.
  if (launch.output == Stream::kOtherTerminal) output_pipe_ = std::move(other_master);
  if (other_master) other_side_ = std::move(other_master);  // input only: the master held
}

PtySession::~PtySession() {
  if (pid_ > 0 && !status_) {
    // The child leads its own session and process group: whatever it
    // started there goes with it (jobs a shell moved elsewhere get the
    // hang-up when the terminal closes).
    kill(-pid_, SIGKILL);
    // Until the child has run setsid() no group bears its pid, so the process is also killed
    // directly.
    kill(pid_, SIGKILL);
    reap(true);
  }
}

void PtySession::press(VTermKey key, VTermModifier modifier) { screen_.press(key, modifier); }

void PtySession::type(std::string_view ascii) {
  for (char c : ascii) screen_.type(static_cast<unsigned char>(c));
}

// Goes on after a short or interrupted write. Any other failure drops the rest silently, as when
// the master has been closed by hang_up().
void PtySession::send(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(master_.get(), bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return;
    }
    bytes.remove_prefix(static_cast<size_t>(written));
  }
}

void PtySession::signal(int number) {
  if (pid_ > 0 && !status_) kill(pid_, number);
}

void PtySession::resize(int rows, int columns) {
  // A window of no cells still has an emulator of one.
  screen_.resize(std::max(rows, 1), std::max(columns, 1));
  winsize size{};
  // The program is told the size as asked: resize(0, 80) gives the emulator 1 row but the window
  // 0.
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  ioctl(master_.get(), TIOCSWINSZ, &size);
}

void PtySession::pump(milliseconds wait) {
  std::array<pollfd, 3> fds{};
  std::array<UniqueFd*, 3> owners{};
  size_t count = 0;
  for (UniqueFd* fd : {&master_, &output_pipe_, &errors_pipe_}) {
    if (!*fd) continue;
    fds[count] = {fd->get(), POLLIN, 0};
    owners[count++] = fd;
  }
  // With no descriptor left, poll still sleeps for the wait, so callers' loops do not spin.
  const int ready = poll(fds.data(), count, static_cast<int>(wait.count()));
  for (size_t i = 0; ready > 0 && i < count; ++i) {
    // Not tested for POLLIN alone: a closed pipe may report only POLLHUP, and the read below must
    // run to find its end.
    if (fds[i].revents == 0) continue;
    std::array<char, 65536> buffer;
    const ssize_t got = read(fds[i].fd, buffer.data(), buffer.size());
    if (got <= 0) {
      if (owners[i] != &master_) owners[i]->reset();  // the child closed its end
      continue;
    }
    const std::string_view bytes(buffer.data(), static_cast<size_t>(got));
    if (owners[i] == &master_) {
      output_ += bytes;
      screen_.feed(bytes);
    } else if (owners[i] == &output_pipe_) {
      piped_output_ += bytes;
    } else {
      piped_errors_ += bytes;
    }
  }
  if (!status_) reap(false);
}

void PtySession::reap(bool block) {
  int raw = 0;
  // While the child runs, WNOHANG makes this return 0 and status_ stays empty. wait4 also fills
  // usage_, which cpu_time() needs after the end.
  const pid_t got = wait4(pid_, &raw, block ? 0 : WNOHANG, &usage_);
  if (got != pid_) return;
  ended_ = Clock::now();
  ExitStatus status;
  status.exited = WIFEXITED(raw);
  // Exit code 3 gives exited, 3 and 0; a SIGKILL gives not exited, 0 and 9, which shell_status()
  // reports as 137.
  status.code = status.exited ? WEXITSTATUS(raw) : 0;
  status.signal = WIFSIGNALED(raw) ? WTERMSIG(raw) : 0;
  status_ = status;
}

bool PtySession::wait_until(const std::function<bool()>& condition, milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  while (true) {
    // Tested before the deadline, so the condition is tried once even with a timeout of 0, and
    // again after the last pump.
    if (condition()) return true;
    const auto now = Clock::now();
    if (now >= deadline) return false;
    // The cast rounds down, so with 0.4 ms left it gives 0; the added millisecond keeps poll from
    // returning at once in a busy loop.
    pump(std::min(milliseconds(10),
                  std::chrono::duration_cast<milliseconds>(deadline - now) + milliseconds(1)));
  }
}

bool PtySession::wait_for_text(int row, int column, std::string_view utf8, milliseconds timeout) {
  const int length = CodePoints(utf8);
  return wait_until([&] { return screen_.text(row, column, length) == utf8; }, timeout);
}

void PtySession::settle(milliseconds quiet, milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  auto quiet_since = Clock::now();
  // The logs only grow, so an equal total means that nothing new came. Output every 100 ms would
  // restart a quiet time of 250 ms each time, until the limit.
  size_t seen = output_.size() + piped_output_.size() + piped_errors_.size();
  while (Clock::now() < deadline) {
    pump(milliseconds(10));
    const size_t now_seen = output_.size() + piped_output_.size() + piped_errors_.size();
    if (now_seen != seen) {
      seen = now_seen;
      quiet_since = Clock::now();
    } else if (Clock::now() - quiet_since >= quiet) {
      return;
    }
  }
}

void PtySession::pump_for(milliseconds duration) {
  const auto deadline = Clock::now() + duration;
  while (Clock::now() < deadline) pump(milliseconds(10));
}

std::optional<ExitStatus> PtySession::wait_for_exit(milliseconds timeout) {
  if (wait_until([this] { return status_.has_value(); }, timeout)) {
    // The last output may still lie in the terminal or a pipe when the child is reaped, so it is
    // read before returning.
    settle(milliseconds(50), milliseconds(2000));
  }
  return status_;
}

std::optional<ExitStatus> PtySession::wait_for_exit_unread(milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  while (!status_ && Clock::now() < deadline) {
    // Calls reap() directly because pump() would read the terminal as well.
    reap(false);
    if (!status_) usleep(2000);
  }
  return status_;
}

size_t PtySession::unread_bytes() const {
  int count = 0;
  if (!master_ || ioctl(master_.get(), FIONREAD, &count) != 0) return 0;
  return static_cast<size_t>(count);
}

termios PtySession::modes_now() const {
  termios modes{};
  // Works after the program has ended too, since the session holds the slave side open.
  tcgetattr(slave_.get(), &modes);
  return modes;
}

std::chrono::nanoseconds PtySession::cpu_time() const {
  // A reaped process has no CPU clock to ask, so the usage saved by reap() serves instead.
  if (status_) return Duration(usage_.ru_utime) + Duration(usage_.ru_stime);
  clockid_t clock;
  timespec time{};
  if (clock_getcpuclockid(pid_, &clock) != 0 || clock_gettime(clock, &time) != 0) {
    return std::chrono::nanoseconds(0);
  }
  return std::chrono::seconds(time.tv_sec) + std::chrono::nanoseconds(time.tv_nsec);
}

std::chrono::nanoseconds PtySession::wall_time() const {
  // ended_ is when reap() noticed the end, which can be slightly after the program finished.
  return (status_ ? ended_ : Clock::now()) - started_;
}

}  // namespace mopkit::e2e
