#pragma once

#include <string>
#include <utility>

namespace mopkit {

// Whether something the host was asked to do worked, and why not where it
// did not, in the host's words for the user. What else an attempt brings
// (a name, a note) travels beside it.
class [[nodiscard]] Attempt {
 public:
  static Attempt Worked() { return Attempt(true, {}); }
  static Attempt Failed(std::string why) { return Attempt(false, std::move(why)); }

  bool worked() const { return worked_; }
  // Empty where it worked.
  const std::string& why() const { return why_; }

 private:
  Attempt(bool worked, std::string why) : worked_(worked), why_(std::move(why)) {}

  bool worked_;
  std::string why_;
};

}  // namespace mopkit
