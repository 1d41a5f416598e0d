#include "platform/terminal/closing_text.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>

#include "platform/core/signal_hold.h"
#include "platform/terminal/terminal_modes.h"

namespace mopkit {

namespace {

// What the signal handlers read: the text, kept in `closing_text` below, and
// where it goes (-1: the terminal).
std::atomic<const char*> closing{nullptr};
std::atomic<size_t> closing_length{0};
std::atomic<int> closing_fd{-1};
std::atomic<const char*> note{nullptr};
std::atomic<size_t> note_length{0};
std::atomic<bool> note_on_a_terminal{false};
static_assert(std::atomic<const char*>::is_always_lock_free &&
              std::atomic<size_t>::is_always_lock_free && std::atomic<int>::is_always_lock_free);

// Touched only outside the handlers, with the terminal's signals held.
std::string closing_text;
std::string note_text;

// Async-signal-safe: all of `data` to a file or a pipe, as it takes it; 0,
// or the errno of the write that failed.
int WriteAll(int fd, const char* data, size_t length) {
  while (length > 0) {
    const ssize_t written = write(fd, data, length);
    if (written > 0) {
      data += written;
      length -= static_cast<size_t>(written);
    } else if (written == 0) {
      return EIO;
    } else if (errno != EINTR) {
      return errno;
    }
  }
  return 0;
}

}  // namespace

void SetClosingText(std::string_view text) {
  const SignalHold held(TerminalSignals());
  closing_text = text;
  closing = closing_text.data();
  closing_length = closing_text.size();
}

void SetClosingOutput(int fd) { closing_fd = fd; }

bool ClosingTextOnTheTerminal() { return closing_fd < 0; }

void SetClosingNote(std::string_view text) {
  const SignalHold held(TerminalSignals());
  note_text = text;
  note = note_text.data();
  note_length = note_text.size();
  note_on_a_terminal = isatty(STDERR_FILENO) != 0;
}

int SendClosingText() {
  const SignalHold held(TerminalSignals());
  int error = 0;
  if (const size_t length = closing_length.exchange(0); length > 0) {
    const char* text = closing;
    const int fd = closing_fd;
    error = fd >= 0 ? WriteAll(fd, text, length)
                    : WriteToTerminalWithinBudget(std::string_view(text, length));
  }
  if (const size_t length = note_length.exchange(0); length > 0) {
    const char* text = note;
    if (note_on_a_terminal) {
      WriteToTerminalWithinBudget(std::string_view(text, length));
    } else {
      WriteAll(STDERR_FILENO, text, length);
    }
  }
  return error;
}

}  // namespace mopkit
