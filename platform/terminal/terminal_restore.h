#pragma once

#include <string_view>

namespace mopkit {

// The terminal as the process found it, and the one way back to it. There is
// one terminal per process, as there is one set of signal handlers to
// restore it.

// Saves the modes of the terminal on `in_fd` and switches its input to raw:
// no line editing, echo, signals or flow control, so that Ctrl+C, Ctrl+Z,
// Ctrl+S and Ctrl+Q arrive as bytes. Output goes to `out_fd`.
bool TakeTerminal(int in_fd, int out_fd);

// Sends `on` now and keeps `undo` for the restore, which sends the undos of
// all modes switched on, the newest first.
void SwitchMode(std::string_view on, std::string_view undo);

// After a suspension: raw input again and every mode switched on again.
void RetakeTerminal();

// Puts the terminal back as it was. Async-signal-safe; does nothing when the
// terminal is already restored, so every end may call it.
void RestoreTerminal();

// Writes all of `bytes` with the ending signals held back, so a restore from
// a handler never lands inside an escape sequence.
void WriteToTerminal(std::string_view bytes);

// The row the cursor goes to when the program ends other than normally.
void SetAbnormalEndRow(int row);

// Restores the terminal on exit, in std::terminate and on the ending and
// fatal signals, which then end the program (SIGINT, SIGTERM, SIGHUP and
// SIGQUIT at once with status 128 + signal; the fatal ones by the signal
// itself). SIGTSTP restores the terminal and stops; SIGCONT and SIGWINCH are
// noted for the host.
void InstallTerminalHandlers();

// Each reports once that the terminal was resized, or that the program was
// continued after a stop.
bool TakeResizeEvent();
bool TakeResumeEvent();

}  // namespace mopkit
