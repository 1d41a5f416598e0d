#pragma once

#include <chrono>
#include <cstdint>
#include <ratio>

namespace mopkit {

// The BIOS timer tick, counted from local midnight: kTicksPerDay of them in a
// day, about 18.2065 a second (54.9 ms each).
inline constexpr uint32_t kTicksPerDay = 1'573'040;
inline constexpr uint32_t kSecondsPerDay = 86'400;
inline constexpr double kTicksPerSecond = static_cast<double>(kTicksPerDay) / kSecondsPerDay;

// A length in ticks, exactly: one tick is 1080/19663 of a second.
using BiosTicks = std::chrono::duration<int64_t, std::ratio<kSecondsPerDay, kTicksPerDay>>;

// One tick in the host clocks' unit, rounded up, so that a wait of one tick
// always reaches the next tick.
inline constexpr std::chrono::nanoseconds kOneTick =
    std::chrono::ceil<std::chrono::nanoseconds>(BiosTicks{1});

}  // namespace mopkit
