#include "platform/terminal/bios_clock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "platform/core/host.h"

namespace mopkit {
namespace {

using namespace std::chrono_literals;

TEST(BiosClock, TicksSinceMidnight) {
  struct Case {
    const char* name;
    std::chrono::nanoseconds since_midnight;
    uint32_t tick;
  };
  // Ticks round down: at about 54.925 ms each, one second holds 18.2 of them and gives 18.
  const Case cases[] = {
      {"midnight", 0ns, 0},
      {"just before the first tick ends", 54'925'000ns, 0},
      {"the second tick", 55'000'000ns, 1},
      {"one second", 1s, 18},
      {"one hour", 1h, 65543},
      {"noon", 12h, kTicksPerDay / 2},
      {"the day's last instant", 24h - 1ns, kTicksPerDay - 1},
      {"a leap second stays in the day", 24h + 500ms, kTicksPerDay - 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TickAt(c.since_midnight), c.tick);
  }
}

TEST(BiosClock, AFastClockRunsAheadFromTheRealTimeOfDayAndGoesRoundAtMidnight) {
  struct Case {
    const char* name;
    std::chrono::nanoseconds start;
    std::chrono::nanoseconds elapsed;
    int speed;
    std::chrono::nanoseconds shown;
  };
  // Elapsed time is multiplied by the speed before the day wraps: 5h at speed 10 is 50h, two whole
  // days and 2h.
  const Case cases[] = {
      {"at the start", 10h, 0ns, 10, 10h},
      {"a tenth of a second is a second", 10h, 100ms, 10, 10h + 1s},
      {"at the real speed", 10h, 3s, 1, 10h + 3s},
      {"past midnight", 24h - 1s, 200ms, 10, 1s},
      {"from the day's last instant", 24h - 1ns, 1ns, 10, 9ns},
      {"round more than once", 0ns, 5h, 10, 2h},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FastTimeOfDay(c.start, c.elapsed, c.speed), c.shown);
  }
}

TEST(BiosClock, EachTickStartsWhereTheOneBeforeEnds) {
  for (const uint32_t tick : {0u, 1u, 17u, 18u, 65543u, kTicksPerDay / 2, kTicksPerDay - 1}) {
    SCOPED_TRACE(tick);
    const auto start = TickStart(tick);
    EXPECT_EQ(TickAt(start), tick);
    if (tick > 0) {
      EXPECT_EQ(TickAt(start - 1ns), tick - 1);
    }
    // For the day's last tick this asks for the start of kTicksPerDay, one past the highest tick,
    // which must be 24h and not wrap to zero.
    const auto length = TickStart(tick + 1) - start;
    EXPECT_GE(length, 54'925'000ns);
    EXPECT_LE(length, 54'926'000ns);
  }
  EXPECT_EQ(TickStart(kTicksPerDay), 24h);
}

// Runs with TZ set, and puts the zone back afterwards.
class LocalZone {
 public:
  explicit LocalZone(const char* zone) {
    // Copied into a string, since the setenv below may invalidate the pointer that getenv
    // returned.
    if (const char* old = std::getenv("TZ")) saved_ = old;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~LocalZone() {
    if (saved_) {
      setenv("TZ", saved_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

 private:
  std::optional<std::string> saved_;
};

TEST(BiosClock, MidnightIsLocal) {
  // 2024-03-01 22:30:00.25 UTC.
  const timespec realtime{1709332200, 250'000'000};
  {
    LocalZone zone("UTC0");
    EXPECT_EQ(SinceLocalMidnight(realtime), 22h + 30min + 250ms);
  }
  {
    // POSIX offsets count hours west of Greenwich as positive, so -2 adds two hours and 22:30
    // becomes 00:30 the next day.
    LocalZone zone("EET-2");  // two hours ahead: already after midnight
    EXPECT_EQ(SinceLocalMidnight(realtime), 30min + 250ms);
  }
}

// The local time worked out once a quarter hour agrees with the local time
// worked out at every read, read by read, across quarter hours, a local
// midnight and the changes to and from summer time, in zones whose offsets
// are whole, half and three-quarter hours.
TEST(BiosClock, TheLocalTimeKeptForAQuarterHourIsTheLocalTimeOfEveryRead) {
  struct Case {
    const char* zone;
    time_t from;  // reads every 7.5 s for two hours from here
  };
  const Case cases[] = {
      {"EST5EDT,M3.2.0,M11.1.0", 1710053100},  // 2024-03-10 01:45 EST, before the change
      {"EST5EDT,M3.2.0,M11.1.0", 1730612700},  // 2024-11-03 01:45 EDT, before the change back
      {"<+0545>-5:45", 1709316000},            // the hour after a local midnight
      {"<+1030>-10:30<+11>-11,M10.1.0,M4.1.0", 1712413800},  // a half-hour change
      {"<+000027>-0:00:27", 1709337000},  // 27 s off, as a zone that counts leap seconds is
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zone);
    LocalZone zone(c.zone);
    LocalMidnight kept;
    for (int read = 0; read < 960; ++read) {
      const timespec realtime{c.from + read * 7 + read / 2, read % 2 == 0 ? 0 : 500'000'000};
      ASSERT_EQ(kept.since(realtime), SinceLocalMidnight(realtime)) << realtime.tv_sec;
    }
  }
}

}  // namespace
}  // namespace mopkit
