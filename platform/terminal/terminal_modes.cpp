#include "platform/terminal/terminal_modes.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <ctime>
#include <span>
#include <string>
#include <vector>

#include "platform/core/signal_hold.h"
#include "platform/terminal/escape_sequences.h"

namespace mopkit {

namespace {

// What a restore from a handler may spend waiting on a terminal that does
// not take its bytes, before it gives them up.
constexpr int kHandlerBudgetMs = 400;
// Room after the undo sequences for the cursor's move below the picture.
constexpr size_t kCursorMoveCapacity = 32;
// CAN ends an escape sequence in progress without executing it.
constexpr char kCancel = '\x18';

// What the signal handlers read: plain data and lock-free atomics only.
struct SharedState {
  int in_fd = -1;
  int out_fd = -1;
  // Where output goes: a non-blocking description of our own, or out_fd,
  // switched to non-blocking for each write only.
  std::atomic<int> write_fd{-1};
  std::atomic<bool> own_description{false};
  termios saved{};
  termios raw{};
  std::atomic<bool> taken{false};
  // What every restore sends, kept where a handler can send it without
  // allocating: the undo sequences, newest first, then the cursor's move
  // below the picture.
  std::array<char, kUndoCapacity + kCursorMoveCapacity> end{};
  std::atomic<size_t> end_length{0};
  // How much of it a restore has sent; a handler that ends the program
  // during a restore goes on from there.
  std::atomic<size_t> end_sent{0};
  // Where in it the undos that are sent once only lie (see Undo::kOnce).
  struct Span {
    size_t start;
    size_t length;
  };
  std::array<Span, 4> once{};
  std::atomic<size_t> once_count{0};
  // While a write waits for the terminal: what finishes the escape sequence
  // or character that the terminal was left inside.
  std::array<char, 40> tail{};
  std::atomic<size_t> tail_length{0};
  // The signals whose handlers use all this, and those of them that stay
  // held while a write waits.
  sigset_t handled{};
  sigset_t held_while_waiting{};
};
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<size_t>::is_always_lock_free &&
              std::atomic<int>::is_always_lock_free);

SharedState shared;

// Touched only outside the handlers, with the signals held.
struct Mode {
  std::string on;
  std::string undo;
  Undo kind;
};
std::vector<Mode> modes_on;
size_t undo_bytes = 0;
int picture_bottom = -1;  // unknown: the restore leaves the cursor alone
int picture_rows = 0;
bool erase_below_picture = false;

// Async-signal-safe. One write that never blocks: our own description is
// non-blocking, and the shared one is switched to non-blocking only for the
// call, so whoever else holds it never sees it so.
ssize_t WriteOnce(const char* data, size_t length) {
  const int fd = shared.write_fd;
  if (shared.own_description) return write(fd, data, length);
  const int flags = fcntl(fd, F_GETFL);
  const bool switched = flags >= 0 && (flags & O_NONBLOCK) == 0;
  if (switched) fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  const ssize_t written = write(fd, data, length);
  const int write_errno = errno;
  if (switched) fcntl(fd, F_SETFL, flags);
  errno = write_errno;
  return written;
}

bool MustWait(ssize_t written) { return written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK); }

// Sends all of `bytes` from the program's own flow, waiting for room with
// `wait_mask`. `before_wait(sent)` runs before each wait, with the ending
// signals still held; `after_write(sent)` after each write that took bytes.
template <typename BeforeWait, typename AfterWrite>
void Send(std::string_view bytes, const sigset_t& wait_mask, BeforeWait before_wait,
          AfterWrite after_write) {
  size_t sent = 0;
  while (sent < bytes.size()) {
    const ssize_t written = WriteOnce(bytes.data() + sent, bytes.size() - sent);
    if (written > 0) {
      sent += static_cast<size_t>(written);
      after_write(sent);
    } else if (MustWait(written)) {
      before_wait(sent);
      pollfd output{shared.write_fd, POLLOUT, 0};
      if (ppoll(&output, 1, nullptr, &wait_mask) < 0 && errno != EINTR) return;
    } else if (written == 0 || errno != EINTR) {
      return;  // a terminal that is gone takes nothing more
    }
  }
}

// Async-signal-safe.
timespec DeadlineAfter(int milliseconds) {
  timespec deadline{};
  clock_gettime(CLOCK_MONOTONIC, &deadline);
  deadline.tv_sec += milliseconds / 1000;
  deadline.tv_nsec += (milliseconds % 1000) * 1'000'000L;
  if (deadline.tv_nsec >= 1'000'000'000L) {
    deadline.tv_sec += 1;
    deadline.tv_nsec -= 1'000'000'000L;
  }
  return deadline;
}

int MillisecondsUntil(const timespec& deadline) {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  const long long left_ns =
      (deadline.tv_sec - now.tv_sec) * 1'000'000'000LL + (deadline.tv_nsec - now.tv_nsec);
  return left_ns <= 0 ? 0 : static_cast<int>((left_ns + 999'999) / 1'000'000);
}

// Async-signal-safe: sends what the terminal takes before `deadline` and
// gives up the rest; false when it gave up. Adds what it sent to `sent`.
bool SendBefore(const char* data, size_t length, const timespec& deadline,
                std::atomic<size_t>* sent = nullptr) {
  while (length > 0) {
    const ssize_t written = WriteOnce(data, length);
    if (written > 0) {
      data += written;
      length -= static_cast<size_t>(written);
      if (sent != nullptr) *sent += static_cast<size_t>(written);
    } else if (MustWait(written)) {
      const int left = MillisecondsUntil(deadline);
      if (left == 0) return false;
      pollfd output{shared.write_fd, POLLOUT, 0};
      poll(&output, 1, left);
    } else if (written == 0 || errno != EINTR) {
      return false;
    }
  }
  return true;
}

// A description of the output's terminal of our own, so that it can be
// non-blocking without the shell's becoming so; -1 where the output cannot
// be opened again (a socket, a terminal that another user owns).
int OpenAgain(int out_fd) {
  struct stat given {};
  if (fstat(out_fd, &given) != 0) return -1;
  const std::string by_descriptor = "/proc/self/fd/" + std::to_string(out_fd);
  for (const char* path : {by_descriptor.c_str(), static_cast<const char*>(ttyname(out_fd))}) {
    if (path == nullptr) continue;
    const int fd = open(path, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat opened {};
    if (fstat(fd, &opened) == 0 && opened.st_dev == given.st_dev && opened.st_ino == given.st_ino &&
        opened.st_rdev == given.st_rdev) {
      return fd;
    }
    close(fd);
  }
  return -1;
}

void OpenOwnOutput() {
  if (shared.own_description) return;
  const int fd = OpenAgain(shared.out_fd);
  if (fd < 0) return;
  shared.write_fd = fd;
  shared.own_description = true;
}

// Async-signal-safe.
void CloseOwnOutput() {
  if (!shared.own_description.exchange(false)) return;
  close(shared.write_fd.exchange(shared.out_fd));
}

// Builds what every restore sends in place, where the handlers find it.
void RebuildEnd() {
  const std::span<char> end(shared.end);
  size_t length = 0;
  size_t once_count = 0;
  for (auto mode = modes_on.rbegin(); mode != modes_on.rend(); ++mode) {
    if (mode->kind == Undo::kOnce && once_count < shared.once.size()) {
      shared.once[once_count++] = {length, mode->undo.size()};
    }
    length += mode->undo.copy(end.data() + length, end.size() - length);
  }
  shared.once_count = once_count;
  if (picture_bottom >= 0) {
    const int rows = std::max(picture_rows, 1);
    const int below = picture_bottom + 1;
    const std::array row{std::min(below, rows)};
    length += FormatCsi(end.subspan(length), row, 'H');
    if (below > rows && length < end.size()) end[length++] = '\n';
    if (erase_below_picture) {
      length += FormatCsi(end.subspan(length), std::span<const int>{}, 'J');
    }
  }
  shared.end_length = length;
}

// Keeps for a handler what finishes a write cut short after `rest`'s start.
void KeepTail(std::string_view rest) {
  // The display scrolls within a region; a frame cut short may leave it set.
  const std::string whole_region = WholeScrollRegion();
  std::string tail = rest.size() + whole_region.size() <= shared.tail.size()
                         ? std::string(rest)
                         : std::string(1, kCancel);
  tail += whole_region;
  tail.copy(shared.tail.data(), tail.size());
  shared.tail_length = tail.size();
}

// Async-signal-safe. For a terminal that does not take what an end writes
// within the budget: the output it has not taken is discarded (the picture
// is abandoned anyway), and a sequence it was left inside is cancelled, so
// that the undo sequences and then `text` fit and are read as they are;
// false when even then the terminal did not take them all.
//
// An undo sent once only (a pop of the title stack) is left out where the
// terminal took it whole before: whether it read it or lost it in the discard
// is not known, and a second pop would take the user's own title.
bool SendAfterDiscarding(const char* text, size_t length) {
  if (tcflush(shared.write_fd, TCOFLUSH) != 0) return false;
  const timespec deadline = DeadlineAfter(kHandlerBudgetMs);
  std::array<char, 8> reset{kCancel};
  const size_t reset_length = 1 + FormatCsi(std::span(reset).subspan(1), {}, 'r');
  if (!SendBefore(reset.data(), reset_length, deadline)) return false;
  const size_t taken_before = shared.end_sent;
  size_t from = 0;
  for (size_t i = 0; i < shared.once_count; ++i) {
    const auto [start, once_length] = shared.once[i];
    if (start + once_length > taken_before) continue;
    if (!SendBefore(shared.end.data() + from, start - from, deadline)) return false;
    from = start + once_length;
  }
  if (!SendBefore(shared.end.data() + from, shared.end_length - from, deadline)) return false;
  // All of it went out: a later re-send leaves the once-only undos out too.
  shared.end_sent = shared.end_length.load();
  return SendBefore(text, length, deadline);
}

// The mask to wait for the terminal with, under a hold of the terminal's
// signals: the ending signals as they were before it, the others still held,
// so nothing but an end runs meanwhile.
sigset_t WhileWaiting(const SignalHold& held) {
  sigset_t mask = held.before();
  sigorset(&mask, &mask, &shared.held_while_waiting);
  return mask;
}

bool TakeRawInput(int in_fd, int out_fd) {
  const SignalHold held(shared.handled);
  termios saved{};
  if (tcgetattr(in_fd, &saved) != 0) return false;
  termios raw = saved;
  raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL |
                                        IXON | IXOFF);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  if (tcsetattr(in_fd, TCSANOW, &raw) != 0) return false;
  CloseOwnOutput();
  shared.in_fd = in_fd;
  shared.out_fd = out_fd;
  shared.write_fd = out_fd;
  OpenOwnOutput();
  shared.saved = saved;
  shared.raw = raw;
  // A terminal taken afresh has no modes of ours switched on yet, and no
  // picture.
  modes_on.clear();
  undo_bytes = 0;
  picture_bottom = -1;
  RebuildEnd();
  shared.end_sent = 0;
  shared.tail_length = 0;
  shared.taken = true;
  return true;
}

}  // namespace

const sigset_t& TerminalSignals() { return shared.handled; }

bool TakeTerminal(int in_fd, int out_fd) {
  if (!TakeRawInput(in_fd, out_fd)) return false;
  // Outside TakeRawInput's held signals: an end may come while this waits.
  // The first undo of a terminal taken afresh always fits.
  return SwitchMode(DecSet(kBracketedPasteMode), DecReset(kBracketedPasteMode));
}

bool SwitchMode(std::string_view on, std::string_view undo, Undo kind) {
  {
    const SignalHold held(shared.handled);
    if (undo.size() + undo_bytes > kUndoCapacity) return false;
    undo_bytes += undo.size();
    modes_on.push_back({std::string(on), std::string(undo), kind});
    RebuildEnd();
  }
  WriteToTerminal(on);
  return true;
}

void RetakeTerminal() {
  {
    const SignalHold held(shared.handled);
    if (shared.in_fd < 0 || tcsetattr(shared.in_fd, TCSANOW, &shared.raw) != 0) return;
    OpenOwnOutput();
    shared.end_sent = 0;
    shared.taken = true;
  }
  for (const Mode& mode : modes_on) WriteToTerminal(mode.on);
}

void RestoreTerminal() {
  const SignalHold held(shared.handled);
  if (!shared.taken) return;
  const std::string_view end(shared.end.data(), shared.end_length);
  // Kept up to date at every write: a fault's signal, which nothing holds,
  // may end the program between two of them.
  const auto note_sent = [](size_t sent) { shared.end_sent = sent; };
  const auto nothing_before_a_wait = [](size_t) {};
  Send(end, WhileWaiting(held), nothing_before_a_wait, note_sent);
  shared.end_sent = end.size();
  shared.taken = false;
  tcsetattr(shared.in_fd, TCSANOW, &shared.saved);
  CloseOwnOutput();
}

void WriteToTerminal(std::string_view bytes) {
  const SignalHold held(shared.handled);
  size_t element_end = 0;
  Send(
      bytes, WhileWaiting(held),
      [&](size_t sent) {
        if (sent == 0) return;  // nothing of it out yet: nothing to finish
        if (sent >= element_end) element_end = ElementEnd(bytes, sent, element_end);
        KeepTail(bytes.substr(sent, element_end - sent));
      },
      [](size_t) {});
  shared.tail_length = 0;
}

void SetPictureBottom(int last_row, int terminal_rows) {
  if (last_row == picture_bottom && terminal_rows == picture_rows) return;
  const SignalHold held(shared.handled);
  picture_bottom = last_row;
  picture_rows = terminal_rows;
  RebuildEnd();
}

void SetEraseBelowPicture(bool erase) {
  if (erase == erase_below_picture) return;
  const SignalHold held(shared.handled);
  erase_below_picture = erase;
  RebuildEnd();
}

void SetTerminalSignals(const sigset_t& ending, const sigset_t& others) {
  sigorset(&shared.handled, &ending, &others);
  shared.held_while_waiting = others;
}

bool TerminalTaken() { return shared.taken; }

void RestoreTerminalWithinBudget() {
  const SignalHold held(shared.handled);
  if (shared.taken.exchange(false)) {
    const timespec deadline = DeadlineAfter(kHandlerBudgetMs);
    // Undo sequences sent inside a cut sequence would be taken for its rest.
    const size_t sent = shared.end_sent;
    if (!SendBefore(shared.tail.data(), shared.tail_length, deadline) ||
        !SendBefore(shared.end.data() + sent, shared.end_length - sent, deadline,
                    &shared.end_sent)) {
      SendAfterDiscarding(nullptr, 0);
    }
    shared.tail_length = 0;
    tcsetattr(shared.in_fd, TCSANOW, &shared.saved);
    CloseOwnOutput();
  }
}

int WriteToTerminalWithinBudget(std::string_view text) {
  const SignalHold held(shared.handled);
  if (SendBefore(text.data(), text.size(), DeadlineAfter(kHandlerBudgetMs)) ||
      SendAfterDiscarding(text.data(), text.size())) {
    return 0;
  }
  return errno == 0 ? EAGAIN : errno;
}

}  // namespace mopkit
