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

}  // namespace mopkit
