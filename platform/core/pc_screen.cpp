#include "platform/core/pc_screen.h"

#include <cmath>

namespace mopkit {

// The default rounding mode sends halves to the even neighbour.
int16_t CentredColumn(int centre, int length) {
  return static_cast<int16_t>(std::nearbyint(centre - length / 2.0));
}

}  // namespace mopkit
