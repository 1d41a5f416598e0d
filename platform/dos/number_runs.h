#pragma once

#include <cstdint>
#include <iterator>
#include <map>
#include <optional>

namespace mopkit::dos {

// A set of numbers kept as runs first -> last, runs that touch joined into
// one, so that a search for a number not in the set steps over a whole run
// at a time.
class NumberRuns {
 public:
  // The last number of the run that holds `number`; nothing when it is not
  // in the set.
  std::optional<uint32_t> run_end(uint32_t number) const {
    const auto run = run_holding(number);
    if (run == runs_.end()) return std::nullopt;
    return run->second;
  }

  void take(uint32_t number) {
    auto next = runs_.upper_bound(number);
    const bool joins_next = next != runs_.end() && next->first == number + 1;
    if (next != runs_.begin()) {
      const auto before = std::prev(next);
      if (before->second >= number) return;
      if (before->second + 1 == number) {
        before->second = joins_next ? next->second : number;
        if (joins_next) runs_.erase(next);
        return;
      }
    }
    uint32_t last = number;
    if (joins_next) {
      last = next->second;
      next = runs_.erase(next);
    }
    runs_.emplace_hint(next, number, last);
  }

  void give_back(uint32_t number) {
    const auto run = run_holding(number);
    if (run == runs_.end()) return;
    const auto [first, last] = *run;
    runs_.erase(run);
    if (first < number) runs_.emplace(first, number - 1);
    if (number < last) runs_.emplace(number + 1, last);
  }

 private:
  using Runs = std::map<uint32_t, uint32_t>;

  Runs::const_iterator run_holding(uint32_t number) const {
    auto run = runs_.upper_bound(number);
    if (run == runs_.begin()) return runs_.end();
    --run;
    return run->second >= number ? run : runs_.end();
  }

  Runs runs_;
};

}  // namespace mopkit::dos
