#include "platform/terminal/spin_pacer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <string>

#include "platform/core/host.h"
#include "platform/core/pc_clock.h"
#include "platform/core/pc_colours.h"
#include "platform/pc/pc.h"
#include "platform/program/console.h"
#include "platform/terminal/bios_clock.h"
#include "screen/marquee.h"
#include "screen/screen_writer.h"

namespace mopkit {
namespace {

using std::chrono::microseconds;
using std::chrono::nanoseconds;

// What one call of the program costs between two host calls.
constexpr nanoseconds kWorkPerCall = microseconds{20};

// A host on a simulated clock that sleeps where the pacer says, as the
// terminal host does: time passes only by the program's work and the sleeps.
class PacedHost : public Host {
 public:
  void attach(Machine& /*machine*/) override {}
  uint32_t clock_ticks() override {
    now += kWorkPerCall;
    ++clock_reads;
    const SpinPacer::ClockRead read = pacer_.clock_read(now);
    if (read.sleep > nanoseconds::zero()) ++sleeps;
    now += read.sleep;
    return read.tick;
  }
  std::string poll_key() override {
    now += kWorkPerCall;
    ++polls;
    if (keys.empty() && pacer_.empty_poll()) {
      ++sleeps;
      now += kOneTick;
    }
    if (polls == key_at_poll) keys.push_back("x");
    if (keys.empty()) return {};
    pacer_.other_call();
    std::string key = keys.front();
    keys.pop_front();
    return key;
  }
  std::string wait_key() override { return poll_key(); }
  void check_break() override {}
  void tone(int /*hertz*/, float /*ticks*/) override { pacer_.other_call(); }
  [[noreturn]] void end_program() override { std::abort(); }

  nanoseconds now{};
  int clock_reads = 0;
  int polls = 0;
  int sleeps = 0;
  std::deque<std::string> keys;
  // A key comes at this poll.
  int key_at_poll = 0;

 private:
  SpinPacer pacer_;
};

struct PacedPc {
  PacedPc() { InstallMachine(&pc); }
  ~PacedPc() { InstallMachine(nullptr); }
  PacedHost host;
  Pc pc{host, {}};
};

// A pause of s seconds that starts in tick T waits until the clock has moved
// on by s seconds, 18.2 ticks a second: it ends as tick T + ceil(18.2 s)
// begins, whatever the program read in tick T before it.
TEST(SpinPacer, APauseEndsAtItsTickBoundaryWhateverRanBeforeIt) {
  constexpr int kRepeats = SpinPacer::kRepeatsBeforeSleep;
  struct Case {
    const char* name;
    int16_t seconds;
    int reads_before;       // clock reads just before it
    nanoseconds into_tick;  // where in its tick the run starts
    uint32_t ticks;         // the boundary it ends at, counted from its tick
  };
  const Case cases[] = {
      {"0 s ends in its own tick", 0, 0, microseconds{100}, 0},
      {"0 s after one read", 0, 1, microseconds{100}, 0},
      {"1 s, nothing before", 1, 0, microseconds{100}, 19},
      {"1 s after one read in its tick", 1, 1, microseconds{100}, 19},
      {"1 s after a zero pause's two reads", 1, 2, microseconds{100}, 19},
      {"1 s whose first read is the one that sleeps", 1, kRepeats - 1, microseconds{100}, 19},
      {"1 s after a spinning loop", 1, 3 * kRepeats, microseconds{100}, 19},
      {"1 s started in the middle of a tick", 1, 1, microseconds{27'000}, 19},
      {"3 s after one read", 3, 1, microseconds{100}, 55},
      {"3 s whose first read is the one that sleeps", 3, kRepeats - 1, microseconds{5'000}, 55},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PacedPc machine;
    machine.host.now = TickStart(43200 * 18) + c.into_tick;
    for (int i = 0; i < c.reads_before; ++i) TimeOfDay();
    const uint32_t pause_tick = TickAt(machine.host.now + kWorkPerCall);
    Pause(c.seconds);
    const nanoseconds boundary = TickStart(pause_tick + c.ticks);
    EXPECT_GE(machine.host.now, boundary);
    // Its last read comes right after the boundary, not a tick later.
    EXPECT_LT(machine.host.now, boundary + microseconds{200});
  }
}

TEST(SpinPacer, AClockLoopSleepsEveryTickAfterAFewReads) {
  PacedPc machine;
  machine.host.now = TickStart(1000);
  Pause(3);
  // 55 ticks: a handful of reads in each, then a sleep to the next.
  EXPECT_GE(machine.host.sleeps, 54);
  EXPECT_LE(machine.host.clock_reads, 56 * (SpinPacer::kRepeatsBeforeSleep + 1));
}

TEST(SpinPacer, APollLoopSleepsAfterAFewEmptyPolls) {
  PacedPc machine;
  for (int i = 0; i < 100; ++i) EXPECT_EQ(PollKey(), "");
  EXPECT_EQ(machine.host.sleeps, 100 - SpinPacer::kRepeatsBeforeSleep + 1);
  // A key typed meanwhile is answered at once, and starts a new count.
  machine.host.keys.push_back("a");
  EXPECT_EQ(PollKey(), "a");
  const int sleeps_before = machine.host.sleeps;
  for (int i = 1; i < SpinPacer::kRepeatsBeforeSleep; ++i) EXPECT_EQ(PollKey(), "");
  EXPECT_EQ(machine.host.sleeps, sleeps_before);
}

// The scrolling message waits a tenth of a second on the clock and then
// polls once, step after step: each step takes the two ticks its wait needs,
// as on the PC, ten steps a second; a poll that slept would make it three.
TEST(SpinPacer, ASinglePollBetweenClockWaitsDoesNotSleep) {
  PacedPc machine;
  const uint32_t start_tick = 5000;
  machine.host.now = TickStart(start_tick) + microseconds{100};
  constexpr int kSteps = 20;
  machine.host.key_at_poll = kSteps;
  int16_t column = 40;
  Marquee(12, column, kYellow, kBlue, "News of the day");
  EXPECT_EQ(machine.host.polls, kSteps);
  EXPECT_EQ(TickAt(machine.host.now), start_tick + 2 * kSteps);
}

}  // namespace
}  // namespace mopkit
