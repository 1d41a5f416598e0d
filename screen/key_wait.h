#pragma once

#include <string>

namespace mopkit {

// Waits until a key comes and returns it: one character, or NUL and the scan
// code.
std::string WaitForKey();

}  // namespace mopkit
