#include "screen/key_wait.h"

#include "platform/console.h"

namespace mopkit {

std::string WaitForKey() {
  for (;;) {
    std::string key = PollKey();
    if (!key.empty()) return key;
  }
}

}  // namespace mopkit
