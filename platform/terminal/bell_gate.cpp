#include "platform/terminal/bell_gate.h"

#include "platform/core/pc_clock.h"

namespace mopkit {

// A tone that starts within one BIOS tick of the last one's end goes on the
// same run.
bool BellGate::tone_starts(Clock::time_point now) const {
  return !last_end_ || now - *last_end_ > kOneTick;
}

}  // namespace mopkit
