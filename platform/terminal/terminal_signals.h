#pragma once

namespace mopkit {

// Restores the terminal (terminal_modes.h) on exit, in std::terminate and on
// the ending and fatal signals, which then end the program (SIGINT, SIGTERM,
// SIGHUP and SIGQUIT at once with status 128 + signal; the fatal ones by the
// signal itself). SIGTSTP restores the terminal and stops; SIGCONT and
// SIGWINCH are noted for the host. Installs them once per process.
void InstallTerminalHandlers();

// Each reports once that the terminal was resized, or that the program was
// continued after a stop.
bool TakeResizeEvent();
bool TakeResumeEvent();

}  // namespace mopkit
