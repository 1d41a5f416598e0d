#pragma once

#include <signal.h>

namespace mopkit::dos {

// Holds (blocks) in this thread, for as long as it lives, every signal that
// can be held but the faults (kFaultSignals), which no mask can put off; a
// fault signal sent by a process meanwhile is put off by its handler instead
// (see sent_faults.h). A signal that comes meanwhile lands when the hold
// ends, so a removal and its record happen whole, before or after whatever
// the signal does, never half.
class RemovalSignalHold {
 public:
  RemovalSignalHold();
  ~RemovalSignalHold();
  RemovalSignalHold(const RemovalSignalHold&) = delete;
  RemovalSignalHold& operator=(const RemovalSignalHold&) = delete;

 private:
  sigset_t previous_{};
};

}  // namespace mopkit::dos
