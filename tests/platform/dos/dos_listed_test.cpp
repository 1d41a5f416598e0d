/*
 * Runs the DOS kernel on temporary host directories and checks three things: how many matches the
 * last search counts, that a listed name opens only the file the listing saw, and that opening for
 * reading takes only the file the lookup resolved to. The two table-driven tests work in one
 * order: create the file, let it be seen, change the host directory, then open. A change made
 * before the listing would simply be listed, so the order is what gives the cases their meaning.
 * Each case has its own directory and kernel, so no listing carries over to the next.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "tests/platform/dos/kernel_fixture.h"
#include "tests/support/host_files.h"

namespace mopkit::test_support {
namespace {

namespace fs = std::filesystem;
using dos::DosError;
using dos::ListedFile;
using State = ListedFile::State;

// Lists `count` packets and reads the search only as far as `read`, as a
// table that holds only so many does.
void ListSome(dos::DosKernel& kernel, int read) {
  dos::FindCursor cursor;
  dos::FindData found;
  ASSERT_EQ(kernel.find_first("*.QWK", 0, cursor, found), DosError::kNone);
  // find_first has already delivered the first match, so the loop starts at 1: with `read` at 255
  // it makes 254 calls. A failed ASSERT returns from this helper alone, and the calling test goes
  // on.
  for (int i = 1; i < read; ++i) ASSERT_EQ(kernel.find_next(cursor, found), DosError::kNone);
}

// A single read of at most 64 bytes, enough for the short texts written here; longer content would
// come back cut. A failed read and an empty file both give an empty string.
std::string ReadAll(int fd) {
  std::string bytes(64, '\0');
  const ssize_t count = ::read(fd, bytes.data(), bytes.size());
  bytes.resize(count > 0 ? static_cast<size_t>(count) : 0);
  return bytes;
}

TEST_F(KernelTest, TheSearchCountsEveryMatchItHasNotRuledOut) {
  for (int i = 0; i < 300; ++i) scratch.file("p" + std::to_string(i) + ".qwk");
  scratch.file("other.rep");
  scratch.file("p1.qwkx");  // only starts like a packet
  EXPECT_EQ(kernel.matched_by_last_search(), 0u) << "before any search";
  // Reading stops 45 matches short of the 300, so a count of the results handed out would give 255
  // and fail.
  ListSome(kernel, 255);
  EXPECT_EQ(kernel.matched_by_last_search(), 300u) << "matches the program never read count";

  dos::FindCursor cursor;
  dos::FindData found;
  // The failed search must replace the count, not leave the 300 of the search before it.
  EXPECT_EQ(kernel.find_first("*.ZIP", 0, cursor, found), DosError::kNoMoreFiles);
  EXPECT_EQ(kernel.matched_by_last_search(), 0u) << "a search that found nothing";
}

TEST_F(KernelTest, WhatTheSearchLookedAtAndLeftOutIsNotCounted) {
  scratch.file("a.qwk");
  scratch.file("b.qwk");
  // The directory and the pipe match the pattern by name, so four names fit but two are counted.
  scratch.dir("c.qwk");
  ASSERT_EQ(::mkfifo((scratch / "d.qwk").c_str(), 0644), 0);
  EXPECT_EQ(NamesFound(kernel, "*.QWK", 0), (std::vector<std::string>{"A.QWK", "B.QWK"}));
  EXPECT_EQ(kernel.matched_by_last_search(), 2u);
}

// A listed packet as it may stand when the host comes to read it.
TEST(ListedFiles, OnlyTheVeryFileThatWasListedIsOpened) {
  struct Case {
    const char* what;
    std::function<void(const TempDir&)> change;
    State state;
  };
  // "LISTED" is as long as "listed", six bytes, so the size cannot tell the rewritten file from
  // the listed one. In the rename case the bytes are equal too, and the new file exists beside the
  // old one before taking its name, so the two differ in inode.
  for (const Case& c : {
           Case{"as listed", [](const TempDir&) {}, State::kOpened},
           Case{"rewritten in place", [](const TempDir& d) { d.file("mybbs.qwk", "LISTED"); },
                State::kChanged},
           Case{"removed", [](const TempDir& d) { fs::remove(d / "mybbs.qwk"); }, State::kGone},
           Case{"replaced by a pipe",
                [](const TempDir& d) {
                  // mkfifo fails on a name that is taken, so the packet has to go first.
                  fs::remove(d / "mybbs.qwk");
                  ASSERT_EQ(::mkfifo((d / "mybbs.qwk").c_str(), 0644), 0);
                },
                State::kNotAFile},
           Case{"replaced by a link to a file of the same bytes",
                [](const TempDir& d) {
                  // The bytes match what was listed, so an open that followed the link would look
                  // right by content; the expected state shows that the link is not followed.
                  d.file("elsewhere", "listed");
                  fs::remove(d / "mybbs.qwk");
                  fs::create_symlink("elsewhere", d / "mybbs.qwk");
                },
                State::kNotAFile},
           Case{"replaced by a directory",
                [](const TempDir& d) {
                  fs::remove(d / "mybbs.qwk");
                  d.dir("mybbs.qwk");
                },
                State::kNotAFile},
           Case{"replaced by a rename",
                [](const TempDir& d) { fs::rename(d.file("new", "listed"), d / "mybbs.qwk"); },
                State::kChanged},
       }) {
    TempDir scratch;
    // Long past, so that a write moves the time however coarse the clock.
    SetLocalTime(scratch.file("mybbs.qwk", "listed"), 2001, 2, 3, 4, 5, 6);
    dos::DosKernel kernel{scratch.path()};
    ASSERT_EQ(NamesFound(kernel, "*.QWK", 0), std::vector<std::string>{"MYBBS.QWK"});
    c.change(scratch);
    const ListedFile file = kernel.open_listed("MYBBS.QWK");
    EXPECT_EQ(file.state, c.state) << c.what;
    // The name comes back in its host spelling for each state in the table, even when the file is
    // gone.
    EXPECT_EQ(file.host_name, "mybbs.qwk") << c.what;
    EXPECT_EQ(file.fd.get() >= 0, c.state == State::kOpened) << c.what;
    if (c.state == State::kOpened) {
      EXPECT_EQ(ReadAll(file.fd.get()), "listed");
      // The descriptor must not pass to a program started by exec.
      EXPECT_EQ(::fcntl(file.fd.get(), F_GETFD) & FD_CLOEXEC, FD_CLOEXEC);
    }
    // Still 6 after a removal or a replacement, so the size is the one noted by the listing and
    // not a fresh look at the disk.
    EXPECT_EQ(kernel.listed_size("MYBBS.QWK"), 6) << c.what << ": the size the list showed";
  }
}

TEST_F(KernelTest, ANameNoSearchListedIsNeitherOpenedNorSized) {
  scratch.file("mybbs.qwk", "listed");
  scratch.file("other.rep", "never listed");
  ASSERT_EQ(NamesFound(kernel, "*.QWK", 0), std::vector<std::string>{"MYBBS.QWK"});
  // OTHER.REP exists but did not match the search. The third path ends in the name of a listed
  // packet but lies in another directory, so comparing last components alone would accept it.
  for (const char* path : {"OTHER.REP", "NOSUCH.QWK", "C:\\NOSUCH\\MYBBS.QWK", ""}) {
    EXPECT_EQ(kernel.open_listed(path).state, State::kNotListed) << path;
    EXPECT_FALSE(kernel.listed_size(path)) << path;
  }
}

// A file the viewer opens is read through the descriptor that was checked:
// whatever took the name's place after the lookup (here the lookup is shown
// the file as it was) is not opened, so nothing can make the open wait.
TEST(OpenForReading, OnlyTheRegularFileTheNameResolvedTo) {
  struct Case {
    const char* what;
    std::function<void(const TempDir&)> change;
    bool opened;
  };
  for (const Case& c : {
           Case{"as it was", [](const TempDir&) {}, true},
           Case{"swapped for a pipe",
                [](const TempDir& d) {
                  // A plain open of a pipe for reading blocks until a writer comes, and none does
                  // here, so a wrong open could hang the test.
                  fs::remove(d / "notes.txt");
                  ASSERT_EQ(::mkfifo((d / "notes.txt").c_str(), 0644), 0);
                },
                false},
           Case{"swapped for a link to a file of the same bytes",
                [](const TempDir& d) {
                  d.file("elsewhere", "the notes");
                  fs::remove(d / "notes.txt");
                  fs::create_symlink("elsewhere", d / "notes.txt");
                },
                false},
           Case{"replaced by another file",
                [](const TempDir& d) { fs::rename(d.file("new", "the notes"), d / "notes.txt"); },
                false},
           Case{"removed", [](const TempDir& d) { fs::remove(d / "notes.txt"); }, false},
       }) {
    SCOPED_TRACE(c.what);
    TempDir scratch;
    scratch.file("notes.txt", "the notes");
    dos::DosKernel kernel{scratch.path()};
    struct stat before {};
    // Taken before the change, so that the hook below can answer with the status of the original
    // file.
    ASSERT_EQ(::lstat((scratch / "notes.txt").c_str(), &before), 0);
    c.change(scratch);
    // The lookup still finds the file as it was.
    kernel.set_stat_at([before](int directory, const char* name, struct stat& status, int flags) {
      // The one name under test gets the saved status; other lookups go to the real fstatat and
      // see the directory as it is.
      if (std::string_view(name).ends_with("notes.txt")) {
        status = before;
        return 0;
      }
      return ::fstatat(directory, name, &status, flags);
    });
    const OwnedFd fd = kernel.open_for_reading("NOTES.TXT");
    EXPECT_EQ(fd.get() >= 0, c.opened);
    if (c.opened) {
      EXPECT_EQ(ReadAll(fd.get()), "the notes");
    }
  }
}

}  // namespace
}  // namespace mopkit::test_support
