#pragma once

#include <stdlib.h>

#include <ctime>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace mopkit::trash {

// Environment variables a test sets, each put back as it was when the guard goes (TZ taking
// effect again at once).
class EnvironmentGuard {
 public:
  EnvironmentGuard() = default;
  ~EnvironmentGuard() {
    for (auto saved = saved_.rbegin(); saved != saved_.rend(); ++saved) {
      const auto& [name, value] = *saved;
      if (value) {
        ::setenv(name.c_str(), value->c_str(), 1);
      } else {
        ::unsetenv(name.c_str());
      }
    }
    ::tzset();
  }
  EnvironmentGuard(const EnvironmentGuard&) = delete;
  EnvironmentGuard& operator=(const EnvironmentGuard&) = delete;

  // Null unsets the variable.
  void set(const std::string& name, const char* value) {
    const char* old = ::getenv(name.c_str());
    saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    if (value) {
      ::setenv(name.c_str(), value, 1);
    } else {
      ::unsetenv(name.c_str());
    }
    ::tzset();
  }

 private:
  // Put back last to first, so that a variable set twice ends as it began.
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

}  // namespace mopkit::trash
