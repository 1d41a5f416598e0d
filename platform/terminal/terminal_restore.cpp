/*
 * Switches a terminal to raw input and undoes that, together with the output modes switched on
 * since, when the process exits, terminates, suspends or gets a handled signal. TakeTerminal
 * records the old state, SwitchMode extends the undo bytes, and Restore sends those bytes and
 * reapplies the saved termios. The taken flag turns a second restore into a no-op until the
 * terminal is taken again. Handlers and ordinary code share one static state, so ordinary code
 * blocks the handled signals while it changes modes or writes. Resize and continue events only set
 * flags, which the host collects by polling.
 */
#include "platform/terminal/terminal_restore.h"

#include <poll.h>
#include <pthread.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

namespace mopkit {

namespace {

constexpr std::array kEndingSignals = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr std::array kFatalSignals = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};

// What the signal handlers read: plain data and lock-free atomics only.
struct SharedState {
  // Stays -1 until the first successful TakeTerminal, which is how RetakeTerminal knows there is
  // nothing to take back.
  int in_fd = -1;
  int out_fd = -1;
  termios saved{};
  termios raw{};
  std::atomic<bool> taken{false};
  // The undo sequences, newest first, kept where a handler can send them
  // without allocating.
  std::array<char, 512> undo{};
  std::atomic<size_t> undo_length{0};
  std::atomic<int> end_row{0};
  // The ending signals plus SIGTSTP, SIGCONT and SIGWINCH. The fatal ones are not in it, so they
  // still get through while the others are held.
  sigset_t handled{};
};
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<size_t>::is_always_lock_free &&
              std::atomic<int>::is_always_lock_free);

SharedState shared;
std::atomic<bool> resized{false};
std::atomic<bool> resumed{false};

// Touched only outside the handlers, with the signals held.
std::vector<std::string> modes_on;
std::string undo_text;
std::terminate_handler previous_terminate = nullptr;

// Blocks the handled signals in the calling thread for one scope. The destructor puts back the
// earlier mask instead of unblocking, so signals that were already blocked stay blocked.
class SignalsHeld {
 public:
  SignalsHeld() { pthread_sigmask(SIG_BLOCK, &shared.handled, &previous_); }
  ~SignalsHeld() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t previous_{};
};

// Async-signal-safe. A terminal left non-blocking by another program is
// waited on rather than given half a frame.
void WriteAll(int fd, const char* data, size_t length) {
  while (length > 0) {
    const ssize_t written = write(fd, data, length);
    if (written < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        pollfd output{fd, POLLOUT, 0};
        if (poll(&output, 1, -1) >= 0 || errno == EINTR) continue;
      }
      return;  // a terminal that is gone takes nothing more
    }
    // A write may take only part of the data, so the next round continues after the bytes already
    // accepted.
    data += written;
    length -= static_cast<size_t>(written);
  }
}

// "ESC [ row ; 1 H" without allocating.
void MoveToRowStart(int fd, int row) {
  std::array<char, 16> sequence{'\x1b', '['};
  size_t length = 2;
  std::array<char, 8> digits{};
  size_t count = 0;
  // Digits come out lowest first and are then copied in reverse: row 25 gives '5', '2' and is sent
  // as "25". With at most 8 digits the sequence is 2 + 8 + 3 = 13 bytes, within the 16.
  do {
    digits[count++] = static_cast<char>('0' + row % 10);
    row /= 10;
  } while (row > 0 && count < digits.size());
  while (count > 0) sequence[length++] = digits[--count];
  for (const char c : {';', '1', 'H'}) sequence[length++] = c;
  WriteAll(fd, sequence.data(), length);
}

// The restore itself. `below` puts the cursor under the program's screen
// first, where an end that the program did not choose leaves it.
void Restore(bool below) {
  sigset_t previous;
  // Without this, an ending signal arriving after the exchange below would find the flag already
  // cleared, skip the restore and exit with the terminal half undone.
  pthread_sigmask(SIG_BLOCK, &shared.handled, &previous);
  if (shared.taken.exchange(false)) {
    if (const int row = shared.end_row.load(); below && row > 0) MoveToRowStart(shared.out_fd, row);
    WriteAll(shared.out_fd, shared.undo.data(), shared.undo_length.load());
    tcsetattr(shared.in_fd, TCSANOW, &shared.saved);
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

void OnEndingSignal(int signal) {
  Restore(true);
  // Leaves without running atexit handlers or static destructors, which must not run inside a
  // signal handler. SIGINT (2) gives status 130.
  _exit(128 + signal);
}

void OnFatalSignal(int signal) {
  Restore(true);
  raise(signal);  // the default action, reset on entry
}

void OnSuspend(int) {
  const int saved_errno = errno;
  const bool was_taken = shared.taken.load();
  Restore(true);
  struct sigaction stop {};
  stop.sa_handler = SIG_DFL;
  struct sigaction ours {};
  sigaction(SIGTSTP, &stop, &ours);
  sigset_t only_stop;
  sigemptyset(&only_stop);
  sigaddset(&only_stop, SIGTSTP);
  // SIGTSTP is blocked while its own handler runs, so the raise below would stay pending. It is
  // let in only after the default action is set, or it would enter this handler again.
  pthread_sigmask(SIG_UNBLOCK, &only_stop, nullptr);
  raise(SIGTSTP);
  // Here again after SIGCONT (or at once where job control discards the stop).
  sigaction(SIGTSTP, &ours, nullptr);
  // Where the stop is discarded no SIGCONT need follow, yet the terminal has been restored, so the
  // host still has to be told to retake it.
  if (was_taken) resumed = true;
  errno = saved_errno;
}

void OnContinue(int) { resumed = true; }
void OnResize(int) { resized = true; }

void OnTerminate() {
  Restore(true);
  if (previous_terminate != nullptr) previous_terminate();
  std::abort();
}

void Handle(int signal, void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_mask = shared.handled;
  action.sa_flags = flags;
  sigaction(signal, &action, nullptr);
}

}  // namespace

bool TakeTerminal(int in_fd, int out_fd) {
  SignalsHeld held;
  termios saved{};
  if (tcgetattr(in_fd, &saved) != 0) return false;
  termios raw = saved;
  raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL |
                                        IXON | IXOFF);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  // A read waits for at least one byte and has no timer.
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  if (tcsetattr(in_fd, TCSANOW, &raw) != 0) return false;
  shared.in_fd = in_fd;
  shared.out_fd = out_fd;
  shared.saved = saved;
  shared.raw = raw;
  // A terminal taken afresh has no modes of ours switched on yet.
  modes_on.clear();
  undo_text.clear();
  shared.undo_length = 0;
  // Set last, because from here on a restore uses the descriptors and modes stored above.
  shared.taken = true;
  return true;
}

void SwitchMode(std::string_view on, std::string_view undo) {
  SignalsHeld held;
  // The newest undo goes in front: undo "A" followed by undo "B" is kept as "BA". A text too long
  // for the handlers' buffer throws before anything is stored or sent.
  const std::string undone = std::string(undo) + undo_text;
  if (undone.size() > shared.undo.size()) throw std::length_error("too many terminal modes");
  undo_text = undone;
  undo_text.copy(shared.undo.data(), undo_text.size());
  shared.undo_length = undo_text.size();
  modes_on.emplace_back(on);
  // Sent only after its undo is recorded, so an end in between undoes a mode that was not yet on
  // and does not leave one on.
  WriteAll(shared.out_fd, on.data(), on.size());
}

void RetakeTerminal() {
  SignalsHeld held;
  // The saved modes and the undo bytes are left alone, so the next restore still leads back to the
  // state before TakeTerminal.
  if (shared.in_fd < 0 || tcsetattr(shared.in_fd, TCSANOW, &shared.raw) != 0) return;
  for (const std::string& on : modes_on) WriteAll(shared.out_fd, on.data(), on.size());
  shared.taken = true;
}

void RestoreTerminal() { Restore(false); }

void WriteToTerminal(std::string_view bytes) {
  SignalsHeld held;
  WriteAll(shared.out_fd, bytes.data(), bytes.size());
}

void SetAbnormalEndRow(int row) { shared.end_row = row; }

void InstallTerminalHandlers() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  // The set must be complete before the first Handle call, which copies it into each action's
  // mask.
  sigemptyset(&shared.handled);
  for (const int signal : kEndingSignals) sigaddset(&shared.handled, signal);
  for (const int signal : {SIGTSTP, SIGCONT, SIGWINCH}) sigaddset(&shared.handled, signal);

  for (const int signal : kEndingSignals) Handle(signal, OnEndingSignal, 0);
  // SA_RESETHAND puts the default action back on entry and SA_NODEFER leaves the signal unblocked,
  // so the raise in the handler ends the process at once.
  for (const int signal : kFatalSignals) Handle(signal, OnFatalSignal, SA_RESETHAND | SA_NODEFER);
  Handle(SIGTSTP, OnSuspend, SA_RESTART);
  Handle(SIGCONT, OnContinue, SA_RESTART);
  Handle(SIGWINCH, OnResize, SA_RESTART);
  std::atexit([] { Restore(true); });
  previous_terminate = std::set_terminate(OnTerminate);
}

// Reading clears the flag, so several resizes between two calls are reported as one.
bool TakeResizeEvent() { return resized.exchange(false); }
bool TakeResumeEvent() { return resumed.exchange(false); }

}  // namespace mopkit
