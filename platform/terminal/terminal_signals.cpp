#include "platform/terminal/terminal_signals.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <exception>
#include <vector>

#include "platform/core/sent_faults.h"
#include "platform/terminal/closing_text.h"
#include "platform/terminal/terminal_modes.h"

namespace mopkit {

namespace {

constexpr std::array kEndingSignals = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
// Every other signal whose default action ends the process, but SIGABRT,
// the faults (kFaultSignals), SIGKILL and SIGSTOP (which no handler can
// take) and SIGPIPE (ignored by the launcher, so that a write to a closed
// pipe is an error): after the restore, each ends the program by its default
// action. The real-time signals join them when the handlers are installed, as
// their numbers are known only then.
constexpr std::array kEndingByDefaultSignals = {SIGUSR1, SIGUSR2, SIGALRM,   SIGVTALRM, SIGPROF,
                                                SIGXCPU, SIGXFSZ, SIGSTKFLT, SIGPWR,    SIGIO};
// Handled without ending the program, so never let in while output waits.
constexpr std::array kOtherSignals = {SIGTSTP, SIGCONT, SIGWINCH};

// What the handlers write: lock-free atomics only.
std::atomic<bool> resized{false};
std::atomic<bool> resumed{false};
std::atomic<pid_t> companion{0};
static_assert(std::atomic<bool>::is_always_lock_free);
static_assert(std::atomic<pid_t>::is_always_lock_free);

// Set once, before the handlers are installed.
sigset_t handled{};
std::terminate_handler previous_terminate = nullptr;

void SignalCompanion(int signal) {
  if (const pid_t pid = companion.load(); pid > 0) kill(pid, signal);
}

void OnEndingSignal(int signal) {
  SignalCompanion(SIGKILL);
  RestoreTerminalWithinBudget();
  // After a hang-up there is no terminal to read it; a file or a pipe still
  // takes it.
  if (signal != SIGHUP || !ClosingTextOnTheTerminal()) SendClosingText();
  _exit(128 + signal);
}

void OnSignalEndingByDefault(int signal) {
  SignalCompanion(SIGKILL);
  RestoreTerminalWithinBudget();
  SendClosingText();
  // The default action, reset on entry, once the signal is let in.
  raise(signal);
  sigset_t only_this;
  sigemptyset(&only_this);
  sigaddset(&only_this, signal);
  pthread_sigmask(SIG_UNBLOCK, &only_this, nullptr);
}

void OnAbort(int signal) {
  SignalCompanion(SIGKILL);
  RestoreTerminalWithinBudget();
  SendClosingText();
  raise(signal);  // the default action, reset on entry
}

// A fault's signal (kFaultSignals). A real fault ends the program at once;
// one sent by a process during a removal is put off to the removal's end.
void OnFault(int signal, siginfo_t* info, void*) {
  if (PutOffSentFault(signal, *info)) return;
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigaction(signal, &fallback, nullptr);
  SignalCompanion(SIGKILL);
  RestoreTerminalWithinBudget();
  SendClosingText();
  raise(signal);  // the default action, as the signal is not blocked here
}

void OnSuspend(int) {
  const int saved_errno = errno;
  const bool was_taken = TerminalTaken();
  RestoreTerminalWithinBudget();
  struct sigaction stop {};
  stop.sa_handler = SIG_DFL;
  struct sigaction ours {};
  sigaction(SIGTSTP, &stop, &ours);
  sigset_t only_stop;
  sigemptyset(&only_stop);
  sigaddset(&only_stop, SIGTSTP);
  pthread_sigmask(SIG_UNBLOCK, &only_stop, nullptr);
  SignalCompanion(SIGSTOP);
  raise(SIGTSTP);
  SignalCompanion(SIGCONT);
  // Here again after SIGCONT (or at once where job control discards the stop).
  sigaction(SIGTSTP, &ours, nullptr);
  if (was_taken) resumed = true;
  errno = saved_errno;
}

void OnContinue(int) { resumed = true; }
void OnResize(int) { resized = true; }

void OnTerminate() {
  RestoreTerminalWithinBudget();
  if (previous_terminate != nullptr) previous_terminate();
  std::abort();
}

void Handle(int signal, void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_mask = handled;
  action.sa_flags = flags;
  sigaction(signal, &action, nullptr);
}

}  // namespace

void InstallTerminalHandlers() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  std::vector<int> ending_by_default(kEndingByDefaultSignals.begin(),
                                     kEndingByDefaultSignals.end());
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) ending_by_default.push_back(signal);
  sigset_t ending;
  sigemptyset(&ending);
  for (const int signal : kEndingSignals) sigaddset(&ending, signal);
  for (const int signal : ending_by_default) sigaddset(&ending, signal);
  sigset_t others;
  sigemptyset(&others);
  for (const int signal : kOtherSignals) sigaddset(&others, signal);
  SetTerminalSignals(ending, others);
  sigorset(&handled, &ending, &others);

  for (const int signal : kEndingSignals) Handle(signal, OnEndingSignal, 0);
  for (const int signal : ending_by_default) {
    Handle(signal, OnSignalEndingByDefault, SA_RESETHAND);
  }
  Handle(SIGABRT, OnAbort, SA_RESETHAND | SA_NODEFER);
  for (const int signal : kFaultSignals) {
    // Not reset on entry: a sent fault that is put off leaves it in place.
    struct sigaction action {};
    action.sa_sigaction = OnFault;
    action.sa_mask = handled;
    action.sa_flags = SA_SIGINFO | SA_NODEFER;
    sigaction(signal, &action, nullptr);
  }
  Handle(SIGTSTP, OnSuspend, SA_RESTART);
  Handle(SIGCONT, OnContinue, SA_RESTART);
  Handle(SIGWINCH, OnResize, SA_RESTART);
  std::atexit(RestoreTerminalWithinBudget);
  previous_terminate = std::set_terminate(OnTerminate);
}

void SetCompanionProcess(pid_t pid) { companion = pid; }

bool TakeResizeEvent() { return resized.exchange(false); }
bool TakeResumeEvent() { return resumed.exchange(false); }

}  // namespace mopkit
