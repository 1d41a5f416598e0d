#include "platform/terminal/spin_pacer.h"

#include <algorithm>

#include "platform/terminal/bios_clock.h"

namespace mopkit {

SpinPacer::ClockRead SpinPacer::clock_read(std::chrono::nanoseconds since_midnight) {
  // Polls between clock reads belong to the same wait, so they leave this
  // count alone; a clock read between polls ends a row of polls.
  empty_polls_ = 0;
  const uint32_t tick = TickAt(since_midnight);
  if (tick == last_tick_) {
    ++same_tick_reads_;
  } else {
    last_tick_ = tick;
    same_tick_reads_ = 1;
  }
  if (same_tick_reads_ < kRepeatsBeforeSleep) return {tick, {}};
  // At least a little: in a leap second the day's last tick lasts longer
  // than the arithmetic says.
  constexpr std::chrono::nanoseconds kLeast = std::chrono::milliseconds{1};
  return {tick, std::max(TickStart(tick + 1) - since_midnight, kLeast)};
}

bool SpinPacer::empty_poll() { return ++empty_polls_ >= kRepeatsBeforeSleep; }

void SpinPacer::other_call() {
  same_tick_reads_ = 0;
  empty_polls_ = 0;
}

}  // namespace mopkit
