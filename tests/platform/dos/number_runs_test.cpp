#include "platform/dos/number_runs.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <set>
#include <vector>

namespace mopkit::dos {
namespace {

// What run_end must say, from a plain set of the numbers taken.
std::optional<uint32_t> RunEndIn(const std::set<uint32_t>& taken, uint32_t number) {
  if (!taken.contains(number)) return std::nullopt;
  while (taken.contains(number + 1)) ++number;
  return number;
}

void ExpectSameAs(const NumberRuns& runs, const std::set<uint32_t>& taken, uint32_t up_to) {
  for (uint32_t number = 0; number <= up_to; ++number) {
    ASSERT_EQ(runs.run_end(number), RunEndIn(taken, number)) << "at " << number;
  }
}

TEST(NumberRuns, RunsJoinAndSplitAsNumbersComeAndGo) {
  struct Step {
    bool take;
    uint32_t number;
  };
  // Each step is checked against the set it stands for: joins on either
  // side and both, a number taken twice, a run split in its middle and cut
  // at either end, numbers given back that were never taken.
  const std::vector<Step> steps = {
      {true, 5}, {true, 7},  {true, 6},  {true, 6},  {true, 3},  {true, 4},
      {true, 9}, {true, 8},  {false, 6}, {false, 6}, {false, 3}, {false, 9},
      {true, 6}, {true, 3},  {true, 9},  {false, 1}, {true, 0},  {true, 1},
      {true, 2}, {false, 0}, {true, 11}, {true, 10}, {false, 5}, {true, 5},
  };
  NumberRuns runs;
  std::set<uint32_t> taken;
  for (const Step& step : steps) {
    SCOPED_TRACE(::testing::Message() << (step.take ? "take " : "give back ") << step.number);
    if (step.take) {
      runs.take(step.number);
      taken.insert(step.number);
    } else {
      runs.give_back(step.number);
      taken.erase(step.number);
    }
    ExpectSameAs(runs, taken, 13);
  }
}

TEST(NumberRuns, AgreesWithASetOverALongMixedSequence) {
  NumberRuns runs;
  std::set<uint32_t> taken;
  uint32_t seed = 12345;
  for (int i = 0; i < 4000; ++i) {
    seed = seed * 1103515245 + 12345;
    const uint32_t number = (seed >> 16) % 64;
    if ((seed >> 8) % 3 != 0) {
      runs.take(number);
      taken.insert(number);
    } else {
      runs.give_back(number);
      taken.erase(number);
    }
    if (i % 50 == 0) ExpectSameAs(runs, taken, 65);
  }
  ExpectSameAs(runs, taken, 65);
}

}  // namespace
}  // namespace mopkit::dos
