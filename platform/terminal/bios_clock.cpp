#include "platform/terminal/bios_clock.h"

#include <algorithm>

#include "platform/core/host.h"

namespace mopkit {

namespace {

// kTicksPerDay / 86400 s in lowest terms: 19663 ticks every 1080 seconds,
// small enough that a day in nanoseconds times 19663 fits in 64 bits.
constexpr int64_t kTicksPerPeriod = 19663;
constexpr int64_t kNanosecondsPerPeriod = 1080LL * 1'000'000'000LL;
static_assert(kTicksPerDay * 1080LL == kTicksPerPeriod * 86400LL);

}  // namespace

uint32_t TickAt(std::chrono::nanoseconds since_midnight) {
  const int64_t tick = since_midnight.count() * kTicksPerPeriod / kNanosecondsPerPeriod;
  return static_cast<uint32_t>(std::clamp<int64_t>(tick, 0, kTicksPerDay - 1));
}

std::chrono::nanoseconds TickStart(uint32_t tick) {
  // The first nanosecond whose tick is this one: a division rounded up.
  const int64_t scaled = static_cast<int64_t>(tick) * kNanosecondsPerPeriod;
  return std::chrono::nanoseconds{(scaled + kTicksPerPeriod - 1) / kTicksPerPeriod};
}

std::chrono::nanoseconds SinceLocalMidnight(const timespec& realtime) {
  std::tm local{};
  localtime_r(&realtime.tv_sec, &local);
  // A leap second (tm_sec 60) stays in the day's last tick.
  const int64_t seconds = local.tm_hour * 3600LL + local.tm_min * 60LL + local.tm_sec;
  return std::chrono::seconds{seconds} + std::chrono::nanoseconds{realtime.tv_nsec};
}

}  // namespace mopkit
