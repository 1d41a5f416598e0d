#pragma once

#include <signal.h>

#include <initializer_list>
#include <span>

namespace mopkit {

// The set of the signals named.
sigset_t SignalSet(std::initializer_list<int> signals);
// Every signal but those named.
sigset_t EverySignalBut(std::span<const int> signals);

// Holds (blocks) a set of signals in this thread for as long as it lives; a
// signal held meanwhile lands when the hold ends, when the thread's mask is
// put back as the hold found it. Async-signal-safe.
class SignalHold {
 public:
  explicit SignalHold(const sigset_t& held);
  ~SignalHold();
  SignalHold(const SignalHold&) = delete;
  SignalHold& operator=(const SignalHold&) = delete;

  // The thread's mask as the hold found it.
  const sigset_t& before() const { return before_; }
  // Lets in what came since the hold began, then holds the set again.
  void let_in() const;

 private:
  sigset_t held_;
  sigset_t before_{};
};

}  // namespace mopkit
