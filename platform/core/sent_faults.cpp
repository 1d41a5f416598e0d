#include "platform/core/sent_faults.h"

#include <atomic>
#include <cstdint>

namespace mopkit {

namespace {

std::atomic<int> stretches{0};
// One bit per signal number put off.
std::atomic<uint64_t> put_off{0};
static_assert(std::atomic<int>::is_always_lock_free);
static_assert(std::atomic<uint64_t>::is_always_lock_free);

}  // namespace

FaultDeferral::FaultDeferral() { ++stretches; }

FaultDeferral::~FaultDeferral() {
  if (--stretches > 0) return;
  const uint64_t signals = put_off.exchange(0);
  for (const int signal : kFaultSignals) {
    if ((signals & (uint64_t{1} << signal)) != 0) raise(signal);
  }
}

bool PutOffSentFault(int signal, const siginfo_t& info) {
  // A code above zero is the kernel's: the fault happened here.
  if (stretches.load() == 0 || info.si_code > 0 || signal <= 0 || signal >= 64) return false;
  put_off.fetch_or(uint64_t{1} << signal);
  return true;
}

}  // namespace mopkit
