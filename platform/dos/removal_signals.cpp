/*
 * Blocks signals in the calling thread on construction and puts the thread's earlier mask back on
 * destruction, so that holds can nest.
 */
#include "platform/dos/removal_signals.h"

#include <pthread.h>

#include <initializer_list>

namespace mopkit::dos {

RemovalSignalHold::RemovalSignalHold() {
  sigset_t held;
  sigfillset(&held);
  for (const int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS}) {
    sigdelset(&held, fault);
  }
  pthread_sigmask(SIG_BLOCK, &held, &previous_);
}

RemovalSignalHold::~RemovalSignalHold() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }

}  // namespace mopkit::dos
