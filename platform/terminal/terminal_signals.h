#pragma once

#include <sys/types.h>

namespace mopkit {

// Restores the terminal (terminal_modes.h) on exit, in std::terminate and on
// every signal whose default action ends the process, which then ends it
// (SIGINT, SIGTERM, SIGHUP and SIGQUIT at once with status 128 + signal; the
// others, the fatal ones and the real-time signals included, by the signal's
// default action; a fault's signal sent by a process during a removal once
// the removal is over, see sent_faults.h). SIGKILL and SIGSTOP cannot be
// caught, and SIGPIPE is left to the launcher. SIGTSTP restores the terminal and stops; SIGCONT and
// SIGWINCH are noted for the host. Installs them once per process.
void InstallTerminalHandlers();

// A child process that lives and stops with the program: stopped and
// continued with it, and killed at every end that a handler sees (SIGKILL
// itself is left to the child's own death signal). 0 for none.
// Async-signal-safe.
void SetCompanionProcess(pid_t pid);

// Each reports once that the terminal was resized, or that the program was
// continued after a stop.
bool TakeResizeEvent();
bool TakeResumeEvent();

}  // namespace mopkit
