#pragma once

#include <string>

#include "platform/core/attempt.h"

namespace mopkit::test_support {

// What an attempt tells a test: empty where it worked; where it failed, its
// reason, or a mark that it gave none, so that a failure never reads as
// success.
inline std::string WhyNot(const Attempt& attempt) {
  if (attempt.worked()) return {};
  return attempt.why().empty() ? "(failed, saying nothing)" : attempt.why();
}

}  // namespace mopkit::test_support
