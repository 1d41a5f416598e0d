#pragma once

#include <chrono>
#include <optional>

namespace mopkit {

// The terminal has a bell, not a speaker: it rings once for a run of tones
// that follow each other (an alert's three), not once per tone.
class BellGate {
 public:
  using Clock = std::chrono::steady_clock;

  // A tone starts; true when the bell should ring for it.
  bool tone_starts(Clock::time_point now) const;
  void tone_ended(Clock::time_point now) { last_end_ = now; }

 private:
  std::optional<Clock::time_point> last_end_;
};

}  // namespace mopkit
