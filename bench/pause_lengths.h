#pragma once

#include <optional>

namespace mopkit::bench {

// A pause run on the terminal host, on the real clock.
struct PauseLength {
  int ticks;         // tick boundaries crossed after its first read
  double seconds;    // from its call to its return
  double late_ms;    // how long after that boundary it returned
  double cpu_share;  // CPU time per wall time, as a share of a core
};

// Runs Pause(seconds) on a terminal host drawing into a pseudo-terminal,
// right after a zero-length pause that read the clock in the same tick.
std::optional<PauseLength> MeasurePause(int seconds);

}  // namespace mopkit::bench
