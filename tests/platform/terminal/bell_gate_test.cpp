/*
 * Plays scripted tones to a bell gate, each as a start and then its end, and counts how often the
 * gate asks for a ring.
 */
#include "platform/terminal/bell_gate.h"

#include <gtest/gtest.h>

#include <vector>

namespace mopkit {
namespace {

using namespace std::chrono_literals;

TEST(BellGate, RingsOncePerRunOfTones) {
  struct Tone {
    std::chrono::milliseconds start;
    std::chrono::milliseconds length;
  };
  struct Case {
    const char* name;
    std::vector<Tone> tones;
    int rings;
  };
  // The gap that matters runs from one tone's end to the next start: 55 to 100 ms is 45 ms and
  // stays one run, 110 to 1110 ms is a second and begins another.
  const Case cases[] = {
      {"one tone", {{0ms, 55ms}}, 1},
      {"an alert's three tones back to back", {{0ms, 55ms}, {55ms, 55ms}, {110ms, 55ms}}, 1},
      {"a short gap keeps the run", {{0ms, 55ms}, {100ms, 55ms}}, 1},
      {"two alerts a second apart", {{0ms, 55ms}, {55ms, 55ms}, {1110ms, 55ms}, {1165ms, 55ms}}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const BellGate::Clock::time_point origin{};
    BellGate gate;
    int rings = 0;
    for (const Tone& tone : c.tones) {
      if (gate.tone_starts(origin + tone.start)) ++rings;
      gate.tone_ended(origin + tone.start + tone.length);
    }
    EXPECT_EQ(rings, c.rings);
  }
}

}  // namespace
}  // namespace mopkit
