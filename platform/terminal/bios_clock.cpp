#include "platform/terminal/bios_clock.h"

#include <algorithm>
#include <limits>

#include "platform/core/pc_clock.h"

namespace mopkit {

// Nanoseconds become ticks as count * 19663 / 1080e9 (a tick is 1080/19663 s
// in lowest terms): two days of them times 19663 still fit in 64 bits.
static_assert(std::numeric_limits<int64_t>::max() / BiosTicks::period::den >
              2LL * kSecondsPerDay * 1'000'000'000LL);

uint32_t TickAt(std::chrono::nanoseconds since_midnight) {
  const int64_t tick = std::chrono::duration_cast<BiosTicks>(since_midnight).count();
  return static_cast<uint32_t>(std::clamp<int64_t>(tick, 0, kTicksPerDay - 1));
}

std::chrono::nanoseconds TickStart(uint32_t tick) {
  // The first nanosecond whose tick is this one.
  return std::chrono::ceil<std::chrono::nanoseconds>(BiosTicks{tick});
}

std::chrono::nanoseconds SinceLocalMidnight(const timespec& realtime) {
  std::tm local{};
  localtime_r(&realtime.tv_sec, &local);
  // A leap second (tm_sec 60) stays in the day's last tick.
  const int64_t seconds = local.tm_hour * 3600LL + local.tm_min * 60LL + local.tm_sec;
  return std::chrono::seconds{seconds} + std::chrono::nanoseconds{realtime.tv_nsec};
}

std::chrono::nanoseconds LocalMidnight::since(const timespec& realtime) {
  constexpr int64_t kQuarter = 15 * 60;
  const int64_t quarter = realtime.tv_sec >= 0 ? realtime.tv_sec / kQuarter : -1;
  if (quarter < 0) return SinceLocalMidnight(realtime);
  if (quarter != quarter_) {
    quarter_start_ = SinceLocalMidnight(timespec{static_cast<time_t>(quarter * kQuarter), 0});
    quarter_ = quarter;
    // A zone whose local time is no whole quarter hour off the real one (one
    // that counts leap seconds, an old offset of odd seconds) may pass local
    // midnight within the quarter: it is asked at every read.
    on_a_quarter_ = quarter_start_ % std::chrono::minutes{15} == std::chrono::nanoseconds::zero();
  }
  if (!on_a_quarter_) return SinceLocalMidnight(realtime);
  return quarter_start_ + std::chrono::seconds{realtime.tv_sec - quarter * kQuarter} +
         std::chrono::nanoseconds{realtime.tv_nsec};
}

std::chrono::nanoseconds FastTimeOfDay(std::chrono::nanoseconds start,
                                       std::chrono::nanoseconds elapsed, int speed) {
  constexpr std::chrono::nanoseconds kDay = std::chrono::hours{24};
  // The start may lie in a leap second; a day and a run of years fit.
  return (start + elapsed * speed) % kDay;
}

}  // namespace mopkit
