#include "screen/marquee.h"

#include <algorithm>
#include <cmath>

#include "platform/core/pc_clock.h"
#include "platform/core/pc_screen.h"
#include "platform/program/console.h"
#include "screen/screen_writer.h"

namespace mopkit {

namespace {

constexpr float kStepSeconds = 0.1F;

// Busy-waits a tenth of a second on the time-of-day clock; a reading below
// the first one means the clock passed midnight.
void WaitStep() {
  const float start = TimeOfDay();
  for (;;) {
    float now = TimeOfDay();
    if (now < start) now += static_cast<float>(kSecondsPerDay);
    if (now - start >= kStepSeconds) return;
  }
}

}  // namespace

void Marquee(int16_t row, int16_t& column, int16_t foreground, int16_t background,
             const std::string& text) {
  const size_t length = text.size();
  if (column == 0) column = kCentreColumn;
  // The default rounding mode sends halves to the even neighbour.
  const auto x = static_cast<int>(
      std::nearbyint(static_cast<double>(column) - static_cast<double>(length) / 2.0));

  size_t step = 0;
  for (;;) {
    step = step + 1 > length ? 1 : step + 1;
    const size_t split = std::min(step - 1, length);
    const std::string rotated = text.substr(split) + text.substr(0, split);
    ShowTextOnScreen(row, static_cast<int16_t>(x), foreground, background, rotated);
    WaitStep();
    if (!PollKey().empty()) return;
  }
}

}  // namespace mopkit
