/*
 * Turns a byte count into a short text, moving to larger units only as the digits run out.
 */
#include "biosutil/size_units.h"

#include <string_view>

namespace mopkit {

namespace {

constexpr uint64_t kMostDigits = 9'999'999;
constexpr uint64_t kMostUnits = 999'999;

}  // namespace

std::string SizeInUnits(uint64_t bytes) {
  if (bytes <= kMostDigits) return std::to_string(bytes);
  constexpr std::string_view kUnits = "KMG";
  size_t unit = 0;
  uint64_t scale = 1024;
  // Tests the rounded-up figure, so 1,023,998,976 bytes give 999999K and one byte more gives 977M;
  // G, the last unit, may exceed six digits.
  while ((bytes + scale - 1) / scale > kMostUnits && unit + 1 < kUnits.size()) {
    scale *= 1024;
    ++unit;
  }
  return std::to_string((bytes + scale - 1) / scale) + kUnits[unit];
}

}  // namespace mopkit
