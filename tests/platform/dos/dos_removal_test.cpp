// The kernel's account of what it removed, and the ways it can remove.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/dos/dos_kernel.h"
#include "tests/platform/dos/kernel_fixture.h"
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
  explicit ListedPackets(RemovalPolicy policy) {
    scratch.file("good.qwk", "twelve bytes");
    MakeReadOnly(scratch.file("locked.qwk", "ro"));
    scratch.file("gone.qwk", "gone");
    scratch.file("changed.qwk", "before");
    policy.on_removal = [this](const Removal& removal) { removals.push_back(removal); };
    kernel.set_removal_policy(std::move(policy));
    EXPECT_EQ(NamesFound(kernel, "*.QWK", 0).size(), 4U);
    fs::remove(scratch / "gone.qwk");
    scratch.file("changed.qwk", "after, and longer");
    for (const char* name : {"GOOD.QWK", "LOCKED.QWK", "GONE.QWK", "CHANGED.QWK"}) {
      errors.push_back(kernel.delete_file(name));
    }
  }

  TempDir scratch;
  DosKernel kernel{scratch.path()};
  std::vector<Removal> removals;
  std::vector<DosError> errors;
};

void ExpectRefusalsAccounted(const ListedPackets& run) {
  ASSERT_EQ(run.removals.size(), 4U);
  const struct {
    const char* name;
    int64_t size;
    const char* why;
  } kept[] = {{"locked.qwk", 2, "read-only"},
              {"gone.qwk", 4, "not there any more"},
              {"changed.qwk", 17, "replaced or changed since it was listed"}};
  for (size_t i = 0; i < 3; ++i) {
    const Removal& removal = run.removals[i + 1];
    EXPECT_EQ(removal.outcome, Outcome::kKept) << kept[i].name;
    EXPECT_EQ(removal.host_path, run.scratch / kept[i].name);
    EXPECT_EQ(removal.size, kept[i].size) << kept[i].name;
    EXPECT_EQ(removal.why, kept[i].why) << kept[i].name;
  }
  EXPECT_EQ(run.errors,
            (std::vector{DosError::kNone, DosError::kAccessDenied, DosError::kFileNotFound,
                         DosError::kAccessDenied}));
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
  std::string operator()(int directory, std::string_view name, const fs::path& directory_path,
                         const struct stat& status) const {
    seen->push_back(directory_path / name);
    EXPECT_TRUE(S_ISREG(status.st_mode));
    if (!why.empty()) return why;
    const std::string from(name);
    return ::renameat(directory, from.c_str(), AT_FDCWD, (target / from).c_str()) == 0 ? ""
                                                                                        : "failed";
  }
  fs::path target;
  std::string why;
  std::vector<fs::path>* seen;
};

TEST(Removals, MovedAsideInsteadOfUnlinkedOrKeptWhenTheMoveFails) {
  struct Case {
    const char* what;
    bool dry_run;
    std::string why;
    Outcome outcome;
    bool left_in_place;
  };
  for (const Case& c : {
           Case{"moved", false, "", Outcome::kTrashed, false},
           Case{"a dry run moves nothing", true, "", Outcome::kWouldTrash, true},
           Case{"no place to move it to", false, "no trash on its file system", Outcome::kKept,
                true},
       }) {
    TempDir target;
    std::vector<fs::path> seen;
    const ListedPackets run(
        {.dry_run = c.dry_run,
         .move_aside = AsideMover{.target = target.path(), .why = c.why, .seen = &seen}});
    ASSERT_FALSE(run.removals.empty()) << c.what;
    EXPECT_EQ(run.removals[0].outcome, c.outcome) << c.what;
    EXPECT_EQ(run.removals[0].why, c.why) << c.what;
    EXPECT_EQ(run.scratch.exists("good.qwk"), c.left_in_place) << c.what;
    EXPECT_EQ(target.exists("good.qwk"), c.outcome == Outcome::kTrashed) << c.what;
    // Only the one packet that passed every check is offered to the mover.
    EXPECT_EQ(seen, c.dry_run ? std::vector<fs::path>{}
                              : std::vector<fs::path>{run.scratch / "good.qwk"})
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
  scratch.dir("mail");
  EXPECT_EQ(kernel.delete_file("A.QWK"), DosError::kNone);
  ASSERT_EQ(removals.size(), 1U);
  EXPECT_EQ(removals[0].outcome, Outcome::kDeleted);
  EXPECT_EQ(removals[0].host_path, scratch / "moved" / "a.qwk");
  EXPECT_FALSE(scratch.exists("moved/a.qwk"));
}

}  // namespace
}  // namespace mopkit::dos
