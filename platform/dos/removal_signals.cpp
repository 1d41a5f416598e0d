/*
 * Nests the signal mask inside the fault deferral, which begins before the blocking and ends only
 * after the saved mask is back.
 */
#include "platform/dos/removal_signals.h"

#include <pthread.h>

#include "platform/core/sent_faults.h"

namespace mopkit::dos {

RemovalSignalHold::RemovalSignalHold() {
  sigset_t held;
  sigfillset(&held);
  for (const int fault : kFaultSignals) sigdelset(&held, fault);
  BeginFaultDeferral();
  pthread_sigmask(SIG_BLOCK, &held, &previous_);
}

RemovalSignalHold::~RemovalSignalHold() {
  // Puts back the saved mask instead of unblocking everything, so signals the caller had already
  // blocked stay blocked.
  pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
  EndFaultDeferral();
}

}  // namespace mopkit::dos
