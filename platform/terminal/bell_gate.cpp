#include "platform/terminal/bell_gate.h"

namespace mopkit {

namespace {

// One BIOS tick: a tone that starts within it of the last one's end goes on
// the same run.
constexpr std::chrono::microseconds kOneTick{54925};

}  // namespace

bool BellGate::tone_starts(Clock::time_point now) const {
  return !last_end_ || now - *last_end_ > kOneTick;
}

}  // namespace mopkit
