/*
 * Waits for a key through the console and returns it as a plain string.
 */
#include "screen/key_wait.h"

#include "platform/console.h"

namespace mopkit {

std::string WaitForKey() { return WaitKey(); }

}  // namespace mopkit
