// The kernel's account of what it removed, and the ways it can remove.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <stdio.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/sent_faults.h"
#include "platform/dos/dos_kernel.h"
#include "platform/terminal/terminal_signals.h"
#include "tests/platform/dos/kernel_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/host_files.h"
#include "tests/support/temp_dir.h"

namespace mopkit::dos {
namespace {

namespace fs = std::filesystem;
using test_support::Contents;
using test_support::MakeReadOnly;
using test_support::NamesFound;
using test_support::TempDir;
using Outcome = Removal::Outcome;

// Four listed packets: one to go, one read-only, one removed and one
// rewritten behind the kernel's back since the listing.
struct ListedPackets {
  // The order is fixed: policy, listing, changes on the host, then the deletes. The deletes run in
  // the order of the names below, so removals[0] is the packet that may go and removals[1] to [3]
  // are the three refusals.
  explicit ListedPackets(RemovalPolicy policy) {
    scratch.file("good.qwk", "twelve bytes");
    MakeReadOnly(scratch.file("locked.qwk", "ro"));
    scratch.file("gone.qwk", "gone");
    scratch.file("changed.qwk", "before");
    // Replaces any on_removal the caller passed. The callback holds `this`, so the object must
    // stay where it was built.
    policy.on_removal = [this](const Removal& removal) { removals.push_back(removal); };
    kernel.set_removal_policy(std::move(policy));
    // An EXPECT, because a failing ASSERT returns a value-less `return`, which a constructor does
    // not allow in GoogleTest.
    EXPECT_EQ(NamesFound(kernel, "*.QWK", 0).size(), 4U);
    fs::remove(scratch / "gone.qwk");
    // Grows the packet from 6 bytes to 17, so the size differs from the listed one as well as the
    // time.
    scratch.file("changed.qwk", "after, and longer");
    for (const char* name : {"GOOD.QWK", "LOCKED.QWK", "GONE.QWK", "CHANGED.QWK"}) {
      errors.push_back(kernel.delete_file(name));
    }
  }

  // Declared before `kernel`, whose initializer reads scratch.path(); members are initialized in
  // order of declaration.
  TempDir scratch;
  DosKernel kernel{scratch.path()};
  std::vector<Removal> removals;
  std::vector<DosError> errors;
};

// Shared by the real run and the dry run: the three refusals must read the same in both, since the
// checks come before the choice of what to do with a packet.
void ExpectRefusalsAccounted(const ListedPackets& run) {
  ASSERT_EQ(run.removals.size(), 4U);
  // The sizes come from two sources. The missing packet has its listed size, 4, as nothing is left
  // to measure, while the changed one has its present size, 17, and not the 6 it was listed with.
  const struct {
    const char* name;
    int64_t size;
    const char* why;
  } kept[] = {{"locked.qwk", 2, "read-only"},
              {"gone.qwk", 4, "not there any more"},
              {"changed.qwk", 17, "replaced or changed since it was listed"}};
  for (size_t i = 0; i < 3; ++i) {
    // Skips removals[0], the packet that passed the checks and whose outcome depends on the
    // policy.
    const Removal& removal = run.removals[i + 1];
    EXPECT_EQ(removal.outcome, Outcome::kKept) << kept[i].name;
    EXPECT_EQ(removal.host_path, run.scratch / kept[i].name);
    EXPECT_EQ(removal.size, kept[i].size) << kept[i].name;
    EXPECT_EQ(removal.why, kept[i].why) << kept[i].name;
  }
  // The program sees kNone for the first packet even in a dry run, so it behaves as if the delete
  // had happened. A read-only packet and a changed one give the same DOS error; `why` is what
  // tells them apart.
  EXPECT_EQ(run.errors, (std::vector{DosError::kNone, DosError::kAccessDenied,
                                     DosError::kFileNotFound, DosError::kAccessDenied}));
  EXPECT_TRUE(run.scratch.exists("locked.qwk"));
  EXPECT_EQ(Contents(run.scratch / "changed.qwk"), "after, and longer");
}

TEST(Removals, EachDeleteIsAccountedWithItsHostPathSizeAndOutcome) {
  const ListedPackets run({});
  ASSERT_FALSE(run.removals.empty());
  EXPECT_EQ(run.removals[0].outcome, Outcome::kDeleted);
  EXPECT_EQ(run.removals[0].host_path, run.scratch / "good.qwk");
  EXPECT_EQ(run.removals[0].size, 12);
  EXPECT_TRUE(run.removals[0].why.empty());
  EXPECT_FALSE(run.scratch.exists("good.qwk"));
  ExpectRefusalsAccounted(run);
}

TEST(Removals, ADryRunChecksAndReportsButRemovesNothing) {
  const ListedPackets run({.dry_run = true});
  ASSERT_FALSE(run.removals.empty());
  EXPECT_EQ(run.removals[0].outcome, Outcome::kWouldDelete);
  EXPECT_EQ(Contents(run.scratch / "good.qwk"), "twelve bytes");
  ExpectRefusalsAccounted(run);
}

// Moves aside into "aside/" of the same temporary directory, noting what it
// was given.
struct AsideMover {
  Attempt operator()(int directory, std::string_view name, const fs::path& directory_path,
                     const struct stat& status) const {
    // Noted before the refusal below, so `seen` also holds packets whose move was turned down.
    seen->push_back(directory_path / name);
    EXPECT_TRUE(S_ISREG(status.st_mode));
    if (why) return Attempt::Failed(*why);
    // A string_view need not end in a null byte, and renameat needs one.
    const std::string from(name);
    // The source is named relative to the directory descriptor, so the move acts in that very
    // directory even if its path now leads elsewhere.
    if (::renameat(directory, from.c_str(), AT_FDCWD, (target / from).c_str()) != 0) {
      return Attempt::Failed("failed");
    }
    return Attempt::Worked();
  }
  fs::path target;
  // Why the move is refused; nothing for a move made.
  std::optional<std::string> why;
  // A pointer, so that the const call operator can append and copies of the mover all write to the
  // test's own vector.
  std::vector<fs::path>* seen;
};

TEST(Removals, MovedAsideInsteadOfUnlinkedOrKeptWhenTheMoveFails) {
  struct Case {
    const char* what;
    bool dry_run;
    std::optional<std::string> why;
    Outcome outcome;
    bool left_in_place;
  };
  // In the third case the mover refuses: the outcome is kKept, its reason arrives unchanged in
  // `why`, and good.qwk stays. A failed move must not fall back to an unlink.
  for (const Case& c : {
           Case{"moved", false, std::nullopt, Outcome::kTrashed, false},
           Case{"a dry run moves nothing", true, std::nullopt, Outcome::kWouldTrash, true},
           Case{"no place to move it to", false, "no trash on its file system", Outcome::kKept,
                true},
       }) {
    TempDir target;
    // Declared before `run`, whose policy keeps a pointer to it and uses it during the deletes in
    // the constructor.
    std::vector<fs::path> seen;
    const ListedPackets run(
        {.dry_run = c.dry_run,
         .move_aside = AsideMover{.target = target.path(), .why = c.why, .seen = &seen}});
    ASSERT_FALSE(run.removals.empty()) << c.what;
    EXPECT_EQ(run.removals[0].outcome, c.outcome) << c.what;
    EXPECT_EQ(run.removals[0].why, c.why.value_or("")) << c.what;
    EXPECT_EQ(run.scratch.exists("good.qwk"), c.left_in_place) << c.what;
    EXPECT_EQ(target.exists("good.qwk"), c.outcome == Outcome::kTrashed) << c.what;
    // Only the one packet that passed every check is offered to the mover.
    EXPECT_EQ(seen,
              c.dry_run ? std::vector<fs::path>{} : std::vector<fs::path>{run.scratch / "good.qwk"})
        << c.what;
  }
}

TEST(Removals, TheHostPathIsWhereTheListedDirectoryIsNow) {
  TempDir scratch;
  scratch.dir("mail");
  scratch.file("mail/a.qwk", "a");
  std::vector<Removal> removals;
  DosKernel kernel(scratch.path());
  kernel.set_removal_policy(
      {.on_removal = [&removals](const Removal& removal) { removals.push_back(removal); }});
  ASSERT_EQ(kernel.change_directory("MAIL"), DosError::kNone);
  ASSERT_EQ(NamesFound(kernel, "*.QWK", 0), std::vector<std::string>{"A.QWK"});
  fs::rename(scratch / "mail", scratch / "moved");
  // An empty directory now has the old name, so a delete that resolved the path again would find
  // no a.qwk. Success, and a host path under "moved", show that the kernel stays with the
  // directory it listed.
  scratch.dir("mail");
  EXPECT_EQ(kernel.delete_file("A.QWK"), DosError::kNone);
  ASSERT_EQ(removals.size(), 1U);
  EXPECT_EQ(removals[0].outcome, Outcome::kDeleted);
  EXPECT_EQ(removals[0].host_path, scratch / "moved" / "a.qwk");
  EXPECT_FALSE(scratch.exists("moved/a.qwk"));
}

TEST(Removals, ALinkIsMovedAsideAsTheLinkItself) {
  TempDir scratch;
  TempDir target;
  scratch.file("target.dat", "what the link points at");
  fs::create_symlink("target.dat", scratch / "link.qwk");
  std::vector<Removal> removals;
  DosKernel kernel(scratch.path());
  kernel.set_removal_policy(
      {.move_aside =
           [&target](int directory, std::string_view name, const fs::path&,
                     const struct stat& status) {
             // As a trash checks a move: what arrived must be the entry it was given.
             const std::string from(name);
             const fs::path to = target / from;
             struct stat moved {};
             if (::renameat(directory, from.c_str(), AT_FDCWD, to.c_str()) != 0 ||
                 ::lstat(to.c_str(), &moved) != 0) {
               return Attempt::Failed("failed");
             }
             // Device and inode together identify an entry. lstat describes the link itself, so
             // the comparison fails if the kernel passed the status of target.dat instead.
             if (moved.st_dev != status.st_dev || moved.st_ino != status.st_ino) {
               return Attempt::Failed("it changed after it was listed");
             }
             return Attempt::Worked();
           },
       .on_removal = [&removals](const Removal& removal) { removals.push_back(removal); }});
  ASSERT_EQ(NamesFound(kernel, "*.QWK", 0), std::vector<std::string>{"LINK.QWK"});
  EXPECT_EQ(kernel.delete_file("LINK.QWK"), DosError::kNone);
  ASSERT_EQ(removals.size(), 1U);
  EXPECT_EQ(removals[0].outcome, Outcome::kTrashed) << removals[0].why;
  EXPECT_EQ(scratch.names(), std::vector<std::string>{"target.dat"});
  // symlink_status does not follow the link. That matters here, as its relative target
  // "target.dat" does not exist in the new directory and the link dangles.
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(target / "link.qwk")));
}

TEST(Removals, APacketWhoseDirectoryWentAwayIsKeptAndAccountedAsListed) {
  struct Case {
    const char* what;
    std::function<void(const TempDir&)> take_away;
  };
  for (const Case& c : {
           Case{"renamed away",
                [](const TempDir& scratch) { fs::rename(scratch / "mail", scratch / "moved"); }},
           Case{"replaced by a regular file",
                [](const TempDir& scratch) {
                  // The old path still exists in this case but cannot be entered, which must be
                  // reported like a directory that is gone.
                  fs::rename(scratch / "mail", scratch / "moved");
                  scratch.file("mail", "not a directory");
                }},
           Case{"removed", [](const TempDir& scratch) { fs::remove_all(scratch / "mail"); }},
       }) {
    TempDir scratch;
    scratch.dir("mail");
    scratch.file("mail/a.qwk", "four");
    scratch.file("mail/b.qwk", "seven b");
    std::vector<Removal> removals;
    DosKernel kernel(scratch.path());
    kernel.set_removal_policy(
        {.on_removal = [&removals](const Removal& removal) { removals.push_back(removal); }});
    ASSERT_EQ(NamesFound(kernel, "MAIL\\*.QWK", 0).size(), 2U) << c.what;
    c.take_away(scratch);
    EXPECT_EQ(kernel.delete_file("MAIL\\A.QWK"), DosError::kPathNotFound) << c.what;
    // Names the same directory by a full path, with C: in place of the first two characters of
    // dos_path(). It must lead to the packet that was listed through the relative "MAIL\\*.QWK".
    EXPECT_EQ(kernel.delete_file("C:" + scratch.dos_path().substr(2) + "\\MAIL\\B.QWK"),
              DosError::kPathNotFound)
        << c.what;
    ASSERT_EQ(removals.size(), 2U) << c.what;
    // Sizes and host paths are those of the listing, 4 bytes for "four" and 7 for "seven b", under
    // the old "mail" even where the files now lie in "moved".
    const std::pair<const char*, int64_t> listed[] = {{"a.qwk", 4}, {"b.qwk", 7}};
    for (size_t i = 0; i < 2; ++i) {
      EXPECT_EQ(removals[i].outcome, Outcome::kKept) << c.what;
      EXPECT_EQ(removals[i].host_path, scratch / "mail" / listed[i].first) << c.what;
      EXPECT_EQ(removals[i].size, listed[i].second) << c.what;
      EXPECT_EQ(removals[i].why, "its directory is not there any more") << c.what;
    }
    // Holds for the two cases that rename the directory; both packets must have survived there. In
    // the third case they went with the directory.
    if (scratch.exists("moved")) {
      EXPECT_TRUE(scratch.exists("moved/a.qwk") && scratch.exists("moved/b.qwk")) << c.what;
    }
  }
}

TEST(Removals, APathNoListingEverReachedIsRefusedWithoutAnAccount) {
  TempDir scratch;
  std::vector<Removal> removals;
  DosKernel kernel(scratch.path());
  kernel.set_removal_policy(
      {.on_removal = [&removals](const Removal& removal) { removals.push_back(removal); }});
  // The same error as for a directory that went away, but with no listed packet behind the name
  // there is nothing to account for, so the callback stays silent.
  EXPECT_EQ(kernel.delete_file("NOWHERE\\A.QWK"), DosError::kPathNotFound);
  EXPECT_EQ(kernel.delete_file("D:\\A.QWK"), DosError::kInvalidDrive);
  EXPECT_TRUE(removals.empty());
}

// What a signal raised inside a removal finds when it lands: how many
// removals were accounted for by then, and whether the packet was still there.
std::atomic<int> accounted{0};
// -1 means that the handler has not run; 0 would mean that it ran before the account.
std::atomic<int> accounted_when_landed{-1};
std::atomic<bool> there_when_landed{false};
const char* watched_path = nullptr;
// A signal handler may touch atomics shared with the code it interrupts only if they are
// lock-free; one with a lock could deadlock.
static_assert(std::atomic<int>::is_always_lock_free);

// Keeps to atomic loads and stores and to access(), which are allowed in a signal handler.
void NoteLanding(int) {
  accounted_when_landed = accounted.load();
  there_when_landed = ::access(watched_path, F_OK) == 0;
}

bool Blocked(int signal) {
  sigset_t mask;
  // With a null new set the call changes nothing and just reports the current mask, whatever its
  // first argument.
  pthread_sigmask(SIG_SETMASK, nullptr, &mask);
  return sigismember(&mask, signal) == 1;
}

TEST(Removals, ASignalRaisedInsideARemovalLandsAfterItAndItsAccount) {
  struct Case {
    const char* what;
    bool trash;
  };
  for (const Case& c : {Case{"raised at the identity check of a delete", false},
                        Case{"raised between the steps of a move into the trash", true}}) {
    TempDir scratch;
    TempDir aside;
    scratch.file("a.qwk", "packet");
    const std::string path = (scratch / "a.qwk").native();
    watched_path = path.c_str();
    // These are globals, so the values left by the previous case have to be cleared.
    accounted = 0;
    accounted_when_landed = -1;

    std::vector<int> held_then;
    std::vector<int> let_through_then;
    // Runs in the middle of a removal: notes which signals are blocked at that moment, then raises
    // SIGUSR1. If that is held, it stays pending until the hold ends; if not, the handler runs
    // right here, with `accounted` at 0 and the packet still in place.
    const auto raise_inside = [&] {
      for (const int signal : {SIGTERM, SIGINT, SIGHUP, SIGUSR1, SIGALRM, SIGRTMIN, SIGRTMAX}) {
        if (Blocked(signal)) held_then.push_back(signal);
      }
      // Fault signals have to stay open: POSIX leaves undefined what happens when a faulting
      // instruction raises one that is blocked.
      for (const int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS}) {
        if (!Blocked(fault)) let_through_then.push_back(fault);
      }
      ::raise(SIGUSR1);
    };
    std::vector<fs::path> seen;
    RemovalPolicy policy{.on_removal = [](const Removal&) { ++accounted; }};
    if (c.trash) {
      policy.move_aside = [&, mover = AsideMover{.target = aside.path(), .why = {}, .seen = &seen}](
                              int directory, std::string_view name, const fs::path& at,
                              const struct stat& status) {
        // Before the move, so that a signal landing too early would find the packet still there.
        raise_inside();
        return mover(directory, name, at, status);
      };
    }
    DosKernel kernel(scratch.path());
    kernel.set_removal_policy(std::move(policy));
    ASSERT_EQ(NamesFound(kernel, "*.QWK", 0).size(), 1U);
    if (!c.trash) {
      // Set after the listing, so that the search's own lookups do not raise the signal. Until the
      // handler is installed below, SIGUSR1 would end the test program.
      kernel.set_stat_at([&](int directory, const char* name, struct stat& status, int flags) {
        raise_inside();
        return ::fstatat(directory, name, &status, flags);
      });
    }

    struct sigaction noting {};
    noting.sa_handler = NoteLanding;
    struct sigaction previous {};
    ASSERT_EQ(sigaction(SIGUSR1, &noting, &previous), 0);
    EXPECT_EQ(kernel.delete_file("A.QWK"), DosError::kNone) << c.what;
    sigaction(SIGUSR1, &previous, nullptr);

    // The signal was raised with the count at 0, so a landing at 1 proves that it waited for the
    // account.
    EXPECT_EQ(accounted_when_landed, 1) << c.what;
    EXPECT_FALSE(there_when_landed) << c.what;
    EXPECT_FALSE(Blocked(SIGUSR1)) << c.what << ": the hold outlived the removal";
    // An exact list, so it also checks that raise_inside ran once; a second pass would append the
    // seven signals again.
    EXPECT_EQ(held_then,
              (std::vector{SIGTERM, SIGINT, SIGHUP, SIGUSR1, SIGALRM, SIGRTMIN, SIGRTMAX}))
        << c.what;
    EXPECT_EQ(let_through_then.size(), 6U) << c.what;
  }
}

// What sends a fault's signal while a removal is under way: kill or
// sigqueue (another process would do the same), or a real fault.
enum class Sender { kKill, kQueue, kRealFault };

// A handler can tell these senders apart by si_code: SI_USER for kill, SI_QUEUE for sigqueue and a
// positive value for a fault raised by the kernel. The trap does not return and takes no account
// of `signal`, which is why its case passes 0.
void SendFault(Sender sender, int signal) {
  switch (sender) {
    case Sender::kKill:
      ::kill(::getpid(), signal);
      break;
    case Sender::kQueue:
      ::sigqueue(::getpid(), signal, sigval{});
      break;
    case Sender::kRealFault:
      __builtin_trap();
  }
}

// A fault's signal that a process sends while a removal is under way (just
// after the unlink or the move into the trash) lands once the removal has
// been accounted for, and ends the program by its default action then; a
// real fault ends it at once. The handlers are the program's own.
TEST(Removals, AFaultSignalSentDuringARemovalLandsAfterItsAccount) {
  struct Case {
    std::string what;
    Sender sender;
    int signal;
    bool trash;
  };
  std::vector<Case> cases;
  for (const int fault : kFaultSignals) {
    // sigabbrev_np leaves out the prefix, so SIGSEGV reads "kill SEGV".
    cases.push_back({std::string("kill ") + sigabbrev_np(fault), Sender::kKill, fault, false});
  }
  cases.push_back({"sigqueue SEGV into a move into the trash", Sender::kQueue, SIGSEGV, true});
  cases.push_back({"kill BUS into a move into the trash", Sender::kKill, SIGBUS, true});
  // A trap instruction: SIGILL on x86, SIGTRAP elsewhere.
  cases.push_back({"a real fault at the identity check", Sender::kRealFault, 0, false});

  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir scratch;
    TempDir aside;
    scratch.file("a.qwk", "packet");
    // The child is expected to die by a signal, so it reports through this pipe: the text
    // "accounted" arrives if the removal callback got as far as its write.
    std::array<int, 2> account{};
    ASSERT_EQ(::pipe(account.data()), 0);
    ChildProcess child([&] {
      ::close(account[0]);
      // The deaths are intended and should leave no core files behind.
      const rlimit no_core{0, 0};
      setrlimit(RLIMIT_CORE, &no_core);
      InstallTerminalHandlers();
      RemovalPolicy policy{.on_removal = [&](const Removal&) {
        // The unlink is done but the account is not yet written. If the signal landed at once, the
        // write after it would not happen and the parent would read nothing.
        if (c.sender != Sender::kRealFault && !c.trash) SendFault(c.sender, c.signal);
        (void)!::write(account[1], "accounted", 9);
      }};
      if (c.trash) {
        policy.move_aside = [&](int directory, std::string_view name, const fs::path&,
                                const struct stat&) {
          const std::string from(name);
          if (::renameat(directory, from.c_str(), AT_FDCWD, (aside / from).c_str()) != 0) {
            return Attempt::Failed("failed");
          }
          // Sent after the move and before on_removal runs, so here too an early landing would
          // lose the account.
          SendFault(c.sender, c.signal);
          return Attempt::Worked();
        };
      }
      DosKernel kernel(scratch.path());
      kernel.set_removal_policy(std::move(policy));
      // A failed GoogleTest check in the child would not reach the parent, so the child reports by
      // exit code: 3 for a listing that went wrong, 4 for a signal that never ended it. The parent
      // prints either as a status.
      if (NamesFound(kernel, "*.QWK", 0).size() != 1) _exit(3);
      if (c.sender == Sender::kRealFault) {
        // Set once the listing is done, so that the trap goes off in the delete and not in the
        // search.
        kernel.set_stat_at([&](int directory, const char* name, struct stat& status, int flags) {
          SendFault(c.sender, c.signal);
          return ::fstatat(directory, name, &status, flags);
        });
      }
      static_cast<void>(kernel.delete_file("A.QWK"));
      _exit(4);  // the signal did not land at all
    });
    ::close(account[1]);
    // End of file comes when the last write end closes: the parent's was closed just above, the
    // child's closes as it dies. Had the parent kept its own open, this would wait out the ten
    // seconds.
    const std::string said = ReadUntilClosed(account[0], std::chrono::seconds(10));
    ::close(account[0]);
    const std::optional<int> status = child.wait(std::chrono::seconds(10));
    ASSERT_TRUE(status);
    ASSERT_TRUE(WIFSIGNALED(*status)) << "status " << *status;
    if (c.sender == Sender::kRealFault) {
      EXPECT_TRUE(WTERMSIG(*status) == SIGILL || WTERMSIG(*status) == SIGTRAP)
          << strsignal(WTERMSIG(*status));
      // The trap goes off at the identity check, before the unlink, so there is no account and the
      // packet is still there.
      EXPECT_EQ(said, "");
      EXPECT_TRUE(scratch.exists("a.qwk"));
    } else {
      // The child must die of the very signal that was sent, which shows that holding it back did
      // not swallow it or turn it into another.
      EXPECT_EQ(WTERMSIG(*status), c.signal) << strsignal(WTERMSIG(*status));
      EXPECT_EQ(said, "accounted");
      EXPECT_FALSE(scratch.exists("a.qwk"));
    }
  }
}

}  // namespace
}  // namespace mopkit::dos
