#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

namespace mopkit {

// Tells the host where the program spins, so that it sleeps there and
// nowhere else. A program that waits for the clock reads it again and again
// within one tick; one that waits for a key polls again and again with
// nothing else between. The host cannot see where one routine ends and the
// next begins, so it counts: only a read of the same tick, or an empty poll,
// repeated kRepeatsBeforeSleep times in a row sleeps. That is more than any
// routine reads or polls before it starts to wait, so a routine's own first
// reads and a single poll between two clock waits never cost a tick.
class SpinPacer {
 public:
  static constexpr int kRepeatsBeforeSleep = 8;

  struct ClockRead {
    uint32_t tick;
    // How long the host sleeps before it answers; zero when it does not.
    std::chrono::nanoseconds sleep;
  };

  // A read of the clock at this time of day. A read that sleeps answers the
  // tick it was called in, as a slow read on the PC would: the tick after it
  // is answered by the next read, so a wait that began with this read still
  // ends at the right tick boundary.
  ClockRead clock_read(std::chrono::nanoseconds since_midnight);
  // A poll that found no key: whether the host sleeps a tick (or until a key
  // comes) before it answers.
  bool empty_poll();
  // The program did something else the host sees: took a key, waited for
  // one, sounded a tone.
  void other_call();

 private:
  std::optional<uint32_t> last_tick_;
  int same_tick_reads_ = 0;
  int empty_polls_ = 0;
};

}  // namespace mopkit
