#pragma once

#include <signal.h>

#include <array>

namespace mopkit {

// The signals of a fault in the code that runs. None can be held: a real
// fault whose signal is blocked is forced to its default action, so they
// stay open even where every other signal is held.
inline constexpr std::array kFaultSignals = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS};

// A stretch (a removal and the account of it), for as long as it lives, that
// a fault signal sent by a process (kill, sigqueue, tgkill) must not cut: such
// a signal is put off to the stretch's end, while a real fault still lands at
// once. Stretches nest; the signals put off are raised when the outermost
// ends, in this thread.
class FaultDeferral {
 public:
  FaultDeferral();
  ~FaultDeferral();
  FaultDeferral(const FaultDeferral&) = delete;
  FaultDeferral& operator=(const FaultDeferral&) = delete;
};

// For a fault signal's handler: true when the signal was sent by a process
// during a stretch and is now put off, so that the handler returns at once.
// Async-signal-safe.
bool PutOffSentFault(int signal, const siginfo_t& info);

}  // namespace mopkit
