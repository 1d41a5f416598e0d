#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace mopkit {

// The keys a screen test queues, in the order they are read.
using KeyList = std::vector<std::string_view>;

inline KeyList Keys(int times, std::string_view key) {
  return KeyList(static_cast<size_t>(times), key);
}

inline KeyList operator+(KeyList keys, const KeyList& more) {
  keys.insert(keys.end(), more.begin(), more.end());
  return keys;
}

}  // namespace mopkit
