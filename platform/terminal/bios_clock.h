#pragma once

#include <chrono>
#include <cstdint>
#include <ctime>

namespace mopkit {

// The BIOS timer tick (kTicksPerDay a day) that is running this long after midnight.
uint32_t TickAt(std::chrono::nanoseconds since_midnight);

// When that tick starts, after midnight.
std::chrono::nanoseconds TickStart(uint32_t tick);

// The time since local midnight of a CLOCK_REALTIME reading.
std::chrono::nanoseconds SinceLocalMidnight(const timespec& realtime);

// SinceLocalMidnight for a clock read again and again: the local time is
// worked out once a quarter hour of real time, as today's zone offsets and
// their changes fall on quarter hours; in a zone where the local time lies
// off them (one that counts leap seconds), at every read.
class LocalMidnight {
 public:
  std::chrono::nanoseconds since(const timespec& realtime);

 private:
  int64_t quarter_ = -1;  // the quarter hour, in real time, worked out
  std::chrono::nanoseconds quarter_start_{};
  bool on_a_quarter_ = false;  // the local time lies on the quarter hours
};

// The time of day of a clock that read `start` since midnight and has run
// `speed` times faster than the real one for `elapsed`: past midnight it
// goes round to the next day, as the real one does.
std::chrono::nanoseconds FastTimeOfDay(std::chrono::nanoseconds start,
                                       std::chrono::nanoseconds elapsed, int speed);

}  // namespace mopkit
