#pragma once

#include <cstdint>
#include <string>

namespace mopkit {

// A size as the packet list shows it: in bytes while it fits seven digits,
// then rounded up in the smallest of K, M and G (of 1,024) that keeps it to
// six.
std::string SizeInUnits(uint64_t bytes);

}  // namespace mopkit
