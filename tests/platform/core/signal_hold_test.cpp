/*
 * Checks a scoped hold on signals: SignalHold blocks a set, what arrives meanwhile stays pending,
 * and its end or let_in() delivers it. The tests raise SIGUSR1 at their own thread and watch
 * `landed` and the thread's mask.
 */
#include "platform/core/signal_hold.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>

namespace mopkit {
namespace {

std::atomic<int> landed{0};

// A null new set makes pthread_sigmask report the mask and change nothing, whatever the first
// argument says.
bool Blocked(int signal) {
  sigset_t mask;
  pthread_sigmask(SIG_SETMASK, nullptr, &mask);
  return sigismember(&mask, signal) == 1;
}

// SIGUSR1 counted by a handler of the test's own, put back at the end.
class SignalHoldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    landed = 0;
    struct sigaction counting {};
    counting.sa_handler = [](int) { ++landed; };
    sigemptyset(&counting.sa_mask);
    sigaction(SIGUSR1, &counting, &before_);
  }
  void TearDown() override { sigaction(SIGUSR1, &before_, nullptr); }

 private:
  struct sigaction before_ {};
};

TEST_F(SignalHoldTest, ASignalHeldLandsWhenTheHoldEndsAndTheMaskIsPutBackAsFound) {
  // SIGUSR2 is in both sets, so the inner hold has to restore the mask it found; unblocking its
  // own set would release this one.
  const SignalHold outer(SignalSet({SIGUSR2}));
  {
    const SignalHold inner(SignalSet({SIGUSR1, SIGUSR2}));
    EXPECT_TRUE(Blocked(SIGUSR1));
    raise(SIGUSR1);
    EXPECT_EQ(landed, 0) << "held";
  }
  EXPECT_EQ(landed, 1) << "landed as the hold ended";
  EXPECT_FALSE(Blocked(SIGUSR1));
  EXPECT_TRUE(Blocked(SIGUSR2)) << "the outer hold's signal stays held";
}

TEST_F(SignalHoldTest, LettingInLandsWhatCameAndHoldsTheSetAgain) {
  const SignalHold hold(SignalSet({SIGUSR1}));
  raise(SIGUSR1);
  hold.let_in();
  EXPECT_EQ(landed, 1);
  EXPECT_TRUE(Blocked(SIGUSR1));
  EXPECT_FALSE(sigismember(&hold.before(), SIGUSR1));
}

TEST(SignalSets, EverySignalButLeavesOutOnlyThoseNamed) {
  const int left_out[] = {SIGSEGV, SIGBUS};
  const sigset_t set = EverySignalBut(left_out);
  EXPECT_FALSE(sigismember(&set, SIGSEGV));
  EXPECT_FALSE(sigismember(&set, SIGBUS));
  EXPECT_TRUE(sigismember(&set, SIGINT));
  EXPECT_TRUE(sigismember(&set, SIGTERM));
}

}  // namespace
}  // namespace mopkit
