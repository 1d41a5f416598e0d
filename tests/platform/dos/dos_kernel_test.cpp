/*
 * Runs a DOS kernel over real host directories and checks what a program sees of them: short
 * names, the current directory, searches, attributes and deletes. Tests build a scratch tree,
 * start a DosKernel on it or use the one KernelTest holds, and compare both the DosError returned
 * and what is left on the host. Many rest on the tie between a search and a later delete: a search
 * notes what each file it delivers looked like, and a delete refuses a file that differs from
 * that. Whether the host is changed before or after a search is therefore the point of a test.
 */
#include "platform/dos/dos_kernel.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/dos/directory_names.h"
#include "platform/dos/dos_names.h"
#include "tests/platform/dos/kernel_fixture.h"
#include "tests/support/host_files.h"
#include "tests/support/temp_dir.h"

namespace mopkit::dos {
namespace {

namespace fs = std::filesystem;
using test_support::Contents;
using test_support::CurrentDirectory;
using test_support::KernelTest;
using test_support::MakeReadOnly;
using test_support::NamesFound;
using test_support::SetLocalTime;
using test_support::TempDir;

TEST(KernelStart, CurrentDirectoryIsTheWorkingDirectoryInDosNames) {
  TempDir scratch;
  scratch.dir("Long Directory Name/mail");
  DosKernel kernel(scratch / "Long Directory Name/mail");
  EXPECT_EQ(kernel.drive_root(), fs::path("/"));
  EXPECT_EQ(kernel.current_drive(), kDriveC);
  const std::string directory = CurrentDirectory(kernel);
  // What comes before depends on where the scratch directory lies, so the end alone is compared.
  // LONGDI is the first six characters of the name without its blank. The text has neither drive
  // nor leading backslash, which is why "C:\" is put in front below.
  EXPECT_TRUE(directory.ends_with("\\LONGDI~1\\MAIL")) << directory;
  // The path DOS shows leads back to the same place.
  EXPECT_EQ(kernel.change_directory("C:\\" + directory), DosError::kNone);
  EXPECT_EQ(CurrentDirectory(kernel), directory);
}

// The DOS path of a host directory as reading each directory above it whole
// names it: each component named among every entry of its parent at once.
std::string NamedByFullListings(const fs::path& directory) {
  std::string shown;
  fs::path parent = directory.root_path();
  for (const auto& part : directory.relative_path()) {
    std::vector<std::string> all;
    for (const auto& entry : fs::directory_iterator(parent)) {
      all.push_back(entry.path().filename().string());
    }
    // A fresh table for each level, because names need to differ only within one directory. The
    // order the host lists entries in does not matter, as the table numbers aliases by host name.
    DirectoryNames names;
    names.name(all);
    const auto* name = names.find_host(part.string());
    // Returned as text, so that the caller's comparison fails and shows which part had no name.
    if (name == nullptr) return "no name for " + part.string();
    if (!shown.empty()) shown += '\\';
    shown += name->dos();
    parent /= part;
  }
  return shown;
}

TEST(KernelStart, TheDirectoriesAboveAreNamedAsReadingThemWholeWouldName) {
  // What the working directory's parent holds beside it, as MakeEntries
  // makes it.
  struct Case {
    const char* what;
    std::vector<std::string> beside;
    std::string working;  // made as a directory, with its parents
    const char* shown;    // the end of the DOS path
  };
  // Without an all-capitals twin the first name in byte order keeps the plain form. For "mail.box"
  // that order is MAIL.box, Mail.Box, mail.boX, mail.box, which get MAIL.BOX, then ~1, ~2 and ~3.
  // Valid names are settled before aliases: "longdi~1" keeps its own, so "Long Directory Name"
  // moves on to LONGDI~2. Links count by their own names, wherever they lead.
  for (const Case& c : {
           Case{"no twin", {"other.txt", "Long Directory Name/"}, "work", "\\WORK"},
           Case{"no letters to vary", {"2024.txt"}, "2024", "\\2024"},
           Case{"a twin in upper case", {"WORK/"}, "work", "\\WORK~1"},
           Case{"a twin earlier in byte order", {"Work"}, "work", "\\WORK~1"},
           Case{"a twin later in byte order", {"work"}, "Work", "\\WORK"},
           Case{"twins in several letters",
                {"MAIL.box", "Mail.Box/", "mail.boX"},
                "mail.box",
                "\\MAIL~3.BOX"},
           Case{"a twin in the last of eleven letters",
                {"abcdefgh.ijK"},
                "abcdefgh.ijk",
                "\\ABCDEF~1.IJK"},
           Case{"a name that needs an alias, beside one that looks like one",
                {"longdi~1/", "Long Directory Other/"},
                "Long Directory Name",
                "\\LONGDI~2"},
           Case{"a plain name shaped like a neighbour's alias", {"f o o/"}, "foo~1", "\\FOO~1"},
           Case{"a twin that is a dangling link", {"WORK>nowhere"}, "work", "\\WORK~1"},
           Case{"a twin that links to the directory itself", {"Work>work"}, "work", "\\WORK~1"},
           Case{"twins one level down only", {"work/INNER/"}, "work/Inner", "\\WORK\\INNER~1"},
       }) {
    TempDir scratch;
    test_support::MakeEntries(scratch, c.beside);
    const fs::path working = scratch.dir(c.working);
    DosKernel kernel(working);
    const std::string shown = CurrentDirectory(kernel);
    // Two checks, because the full listing covers the whole path, including parents outside the
    // scratch directory, while the fixed ending would catch both sides going wrong together.
    EXPECT_EQ(shown, NamedByFullListings(fs::canonical(working))) << c.what;
    EXPECT_TRUE(shown.ends_with(c.shown)) << c.what << ": " << shown;
    // A search of the parent shows the working directory by the same name.
    const std::string last = shown.substr(shown.rfind('\\') + 1);
    ASSERT_EQ(kernel.change_directory(".."), DosError::kNone) << c.what;
    // The mask includes DOS's directory bit 10h; a search without it delivers no directories.
    const auto listed = test_support::FindAll(kernel, "*.*", 0x3F);
    const auto found = std::find_if(listed.begin(), listed.end(),
                                    [&last](const FindData& data) { return data.name == last; });
    ASSERT_NE(found, listed.end()) << c.what;
    EXPECT_EQ(found->attribute & kDirectory, kDirectory) << c.what;
  }
}

// The path is resolved before it is named: it ends in the real directory's name and not in VIA.
// "REAL" keeps the plain name, which leaves REAL~1 for "real".
TEST(KernelStart, AWorkingDirectoryReachedThroughALinkIsNamedWhereItIs) {
  TempDir scratch;
  scratch.dir("real");
  scratch.dir("REAL");
  fs::create_directory_symlink("real", scratch / "via");
  DosKernel kernel(scratch / "via");
  EXPECT_EQ(CurrentDirectory(kernel), NamedByFullListings(fs::canonical(scratch / "real")));
  EXPECT_TRUE(CurrentDirectory(kernel).ends_with("\\REAL~1"));
}

TEST(KernelStart, AWorkingDirectoryTooDeepForDosBecomesTheDriveRoot) {
  TempDir scratch;
  std::string deep = "directry";
  // Seven names of eight letters and six separators make 62 characters. With the scratch
  // directory's own path in front that is past the 63 DOS can report, so the kernel takes the
  // working directory itself as the root.
  for (int level = 0; level < 6; ++level) deep += "/directry";
  const fs::path working = scratch.dir(deep);
  scratch.file(deep + "/mail.qwk");
  DosKernel kernel(working);
  EXPECT_EQ(kernel.drive_root(), fs::canonical(working));
  EXPECT_EQ(CurrentDirectory(kernel), "");
  EXPECT_EQ(NamesFound(kernel, "C:\\*.*", 0x3F), std::vector<std::string>{"MAIL.QWK"})
      << "the root of a drive has no . and ..";
  // .. never climbs above the drive's root.
  EXPECT_EQ(kernel.change_directory(".."), DosError::kNone);
  EXPECT_EQ(CurrentDirectory(kernel), "");
  uint8_t attributes = 0;
  EXPECT_EQ(kernel.get_attributes("C:\\..\\..\\MAIL.QWK", attributes), DosError::kNone);
}

TEST(KernelStart, OnlyDriveCExists) {
  TempDir scratch;
  scratch.file("mail.qwk");
  DosKernel kernel(scratch.path());
  std::string directory;
  uint8_t attributes = 0;
  // Drives count from 1 for A:, so 3 is C: and 4 is D:.
  EXPECT_EQ(kernel.current_directory(1, directory), DosError::kInvalidDrive);
  EXPECT_EQ(kernel.current_directory(4, directory), DosError::kInvalidDrive);
  EXPECT_EQ(kernel.current_directory(3, directory), DosError::kNone);
  EXPECT_EQ(kernel.get_attributes("D:MAIL.QWK", attributes), DosError::kInvalidDrive);
  EXPECT_EQ(kernel.get_attributes("c:MAIL.QWK", attributes), DosError::kNone);
}

TEST_F(KernelTest, EveryHostNameReachesDosAsAValidDistinctName) {
  for (const char* name : {"long file name.txt", "UPPER.TXT", "upper.txt", "caf\xC3\xA9.txt",
                           ".profile", "back\\slash", "ok.qwk", "trailing.", "star*.t?t"}) {
    // Each file holds its own host name, so its contents tell below which file a DOS name led to.
    // UPPER.TXT and upper.txt are two files here, which needs a host file system that tells case
    // apart.
    scratch.file(name, name);
  }
  // 27h leaves out the directory bit 10h, so the nine files are the whole result.
  const auto names = NamesFound(kernel, "*.*", 0x27);
  ASSERT_EQ(names.size(), 9u);
  EXPECT_TRUE(std::all_of(names.begin(), names.end(), IsValidShortName));
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
  EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end());
  // Each name leads back to its own file and no other.
  for (const auto& name : names) {
    const auto host = kernel.host_file(name);
    ASSERT_TRUE(host) << name;
    EXPECT_EQ(Contents(*host), host->filename().string()) << name;
  }
}

TEST_F(KernelTest, LookupsIgnoreCaseAndTrailingBlanks) {
  scratch.dir("mail");
  scratch.file("mail/packet.qwk");
  uint8_t attributes = 0;
  for (const char* path :
       {"MAIL\\PACKET.QWK", "mail\\packet.qwk", "MAIL\\PACKET.QWK    ", "MAIL   \\PACKET.QWK",
        ".\\MAIL\\.\\PACKET.QWK", "MAIL/PACKET.QWK", "MAIL\\..\\MAIL\\PACKET.QWK"}) {
    EXPECT_EQ(kernel.get_attributes(path, attributes), DosError::kNone) << path;
  }
  // Blanks are dropped at the end of a part and nowhere else: one in front, or one before the dot,
  // makes another name. An empty part, a separator after a file and a wildcard in a directory are
  // refused too. Which error comes back is left open.
  for (const char* path : {"MAIL\\PACKET.QW", "MAIL\\\\PACKET.QWK", "MAIL\\PACKET.QWK\\",
                           " MAIL\\PACKET.QWK", "MAIL\\PACKET .QWK", "MAIL*\\PACKET.QWK"}) {
    EXPECT_NE(kernel.get_attributes(path, attributes), DosError::kNone) << path;
  }
}

TEST_F(KernelTest, DeleteRefusesWhatDosRefusesAndTouchesNothing) {
  scratch.file("keep.txt");
  MakeReadOnly(scratch.file("readonly.txt"));
  scratch.dir("sub");
  fs::create_directory_symlink(scratch / "sub", scratch / "sublink");
  struct Case {
    const char* what;
    const char* path;
    DosError error;
  };
  // KEEP.TXT matches both patterns, yet they end in kFileNotFound: a delete takes no wildcards. An
  // empty name and a path ending in a separator fail as paths instead, with kPathNotFound.
  for (const Case& c : {
           Case{"a missing file", "MISSING.TXT", DosError::kFileNotFound},
           Case{"a directory", "SUB", DosError::kAccessDenied},
           Case{"a link to a directory", "SUBLINK", DosError::kAccessDenied},
           Case{"a read-only file", "READONLY.TXT", DosError::kAccessDenied},
           Case{"a wildcard", "*.TXT", DosError::kFileNotFound},
           Case{"a single-character wildcard", "KEEP.TX?", DosError::kFileNotFound},
           Case{"an empty name", "", DosError::kPathNotFound},
           Case{"the current directory", ".", DosError::kFileNotFound},
           Case{"a directory path", "SUB\\", DosError::kPathNotFound},
           Case{"another drive", "D:KEEP.TXT", DosError::kInvalidDrive},
           Case{"a longer name cut to 8.3", "KEEPFILEXY.TXT", DosError::kFileNotFound},
       }) {
    EXPECT_EQ(kernel.delete_file(c.path), c.error) << c.what;
  }
  // The error codes alone do not show that nothing was removed, so the host is asked as well.
  for (const char* name : {"keep.txt", "readonly.txt", "sub", "sublink"}) {
    EXPECT_TRUE(scratch.exists(name)) << name;
  }
}

TEST_F(KernelTest, DeleteRemovesExactlyTheEntryTheNameResolvesTo) {
  scratch.file("longfile-a.txt", "a");
  scratch.file("longfile-b.txt", "b");
  scratch.file("lower.qwk");
  scratch.file("target.txt", "target");
  fs::create_symlink(scratch / "target.txt", scratch / "link.txt");

  EXPECT_EQ(NamesFound(kernel, "LONGFI~?.TXT", 0),
            (std::vector<std::string>{"LONGFI~1.TXT", "LONGFI~2.TXT"}));
  // Aliases are numbered in host-name order, so ~1 is longfile-a.txt and ~2 is longfile-b.txt.
  EXPECT_EQ(kernel.delete_file("LONGFI~2.TXT"), DosError::kNone);
  EXPECT_TRUE(scratch.exists("longfile-a.txt"));
  EXPECT_FALSE(scratch.exists("longfile-b.txt"));
  // The alias stays with the file that is left, the freed one names nothing.
  EXPECT_EQ(kernel.delete_file("LONGFI~2.TXT"), DosError::kFileNotFound);
  EXPECT_EQ(NamesFound(kernel, "LONGFI~?.TXT", 0), std::vector<std::string>{"LONGFI~1.TXT"});

  // The same lookup by full path: the drive, the current directory as the kernel shows it, and
  // blanks after the name.
  EXPECT_EQ(kernel.delete_file("C:\\" + CurrentDirectory(kernel) + "\\LOWER.QWK   "),
            DosError::kNone);
  EXPECT_FALSE(scratch.exists("lower.qwk"));

  // The link itself is the directory entry, so it is what goes.
  EXPECT_EQ(kernel.delete_file("LINK.TXT"), DosError::kNone);
  EXPECT_FALSE(scratch.exists("link.txt"));
  EXPECT_EQ(Contents(scratch / "target.txt"), "target") << "a link's target is not deleted";
}

TEST_F(KernelTest, DeleteRefusesAFileReplacedSinceTheSearchListedIt) {
  scratch.file("mail.qwk", "tagged");
  ASSERT_EQ(NamesFound(kernel, "*.QWK", 0), std::vector<std::string>{"MAIL.QWK"});
  scratch.file("new.tmp", "new");
  // The rename puts another file under the listed name in one step. MAIL.QWK still resolves, but
  // to a file that no search has shown yet, and deleting it would lose mail the program never saw.
  fs::rename(scratch / "new.tmp", scratch / "mail.qwk");

  EXPECT_EQ(kernel.delete_file("MAIL.QWK"), DosError::kAccessDenied);
  EXPECT_EQ(Contents(scratch / "mail.qwk"), "new");
  // Once a search has shown the new file, it is the one the name means.
  ASSERT_EQ(NamesFound(kernel, "*.QWK", 0), std::vector<std::string>{"MAIL.QWK"});
  EXPECT_EQ(kernel.delete_file("MAIL.QWK"), DosError::kNone);
  EXPECT_FALSE(scratch.exists("mail.qwk"));
}

// A packet that a search has listed, with a modification time long past so
// that whatever writes to it later moves that time, however coarse the host's
// clock is.
struct ListedPacket {
  ListedPacket() {
    // The order counts: the old time is set first, so that the search notes it, and the status is
    // read last, with nothing touching the file in between. `listed` therefore matches what the
    // kernel saw.
    SetLocalTime(scratch.file("mybbs.qwk", "listed"), 2001, 2, 3, 4, 5, 6);
    EXPECT_EQ(NamesFound(kernel, "*.QWK", 0), std::vector<std::string>{"MYBBS.QWK"});
    ::lstat(path().c_str(), &listed);
  }
  fs::path path() const { return scratch / "mybbs.qwk"; }
  // From now on the kernel sees the packet's entry through `change`.
  void see_packet_as(std::function<void(struct stat&)> change) {
    kernel.set_stat_at([change](int directory, const char* name, struct stat& status, int flags) {
      const int result = ::fstatat(directory, name, &status, flags);
      // Failed calls pass through as they are. Matching the end of the name covers both a bare
      // name and a full path.
      if (result == 0 && std::string_view(name).ends_with("mybbs.qwk")) change(status);
      return result;
    });
  }

  // Declared in this order because the kernel is built from the directory's path. Members are
  // destroyed in reverse, so the kernel goes before the directory it works in.
  TempDir scratch;
  DosKernel kernel{scratch.path()};
  struct stat listed {};
};

TEST(ListedFiles, DeleteRefusesAPacketWrittenOrReplacedSinceTheListing) {
  struct Case {
    const char* what;
    std::function<void(ListedPacket&)> change;
    DosError error;
  };
  // "listed" and "LISTED" are both six bytes long, so the size cannot give the rewritten packet
  // away; its modification time, moved on from 2001, does.
  for (const Case& c : {
           Case{"unchanged", [](ListedPacket&) {}, DosError::kNone},
           Case{"made read-only and writable again by DOS",
                [](ListedPacket& p) {
                  // 21h is read-only plus archive, 20h archive alone. Changes that DOS itself
                  // makes to the attributes must not count as changes since the listing, or the
                  // program could not delete its own packet afterwards.
                  ASSERT_EQ(p.kernel.set_attributes("MYBBS.QWK", 0x21), DosError::kNone);
                  ASSERT_EQ(p.kernel.set_attributes("MYBBS.QWK", 0x20), DosError::kNone);
                },
                DosError::kNone},
           Case{"rewritten in place, same size",
                [](ListedPacket& p) { p.scratch.file("mybbs.qwk", "LISTED"); },
                DosError::kAccessDenied},
           // What the kernel itself deleted is no longer the listed file.
           Case{"deleted through DOS, then made again",
                [](ListedPacket& p) {
                  ASSERT_EQ(p.kernel.delete_file("MYBBS.QWK"), DosError::kNone);
                  p.scratch.file("mybbs.qwk", "made again");
                },
                DosError::kNone},
           Case{"removed and made again",
                [](ListedPacket& p) {
                  // Name, size and bytes are the same again, but it is a new file, so the delete
                  // is refused.
                  fs::remove(p.path());
                  p.scratch.file("mybbs.qwk", "listed");
                },
                DosError::kAccessDenied},
           Case{"replaced by a rename, getting the old inode number back",
                [](ListedPacket& p) {
                  fs::rename(p.scratch.file("new.tmp", "listed"), p.path());
                  // The new file answers with the old device and inode number, and its size is the
                  // same too. A host may reuse an inode number, so the kernel has to compare the
                  // times as well.
                  p.see_packet_as([old = p.listed](struct stat& status) {
                    status.st_dev = old.st_dev;
                    status.st_ino = old.st_ino;
                  });
                },
                DosError::kAccessDenied},
           Case{"alike in all but a change time one nanosecond later",
                [](ListedPacket& p) {
                  p.see_packet_as([old = p.listed](struct stat& status) {
                    status = old;
                    // Nanoseconds run from 0 to 999,999,999. At the top value the step goes down
                    // instead, which keeps the time valid and still different by one.
                    status.st_ctim.tv_nsec += old.st_ctim.tv_nsec < 999'999'999 ? 1 : -1;
                  });
                },
                DosError::kAccessDenied},
       }) {
    ListedPacket packet;
    c.change(packet);
    EXPECT_EQ(packet.kernel.delete_file("MYBBS.QWK"), c.error) << c.what;
    // A refused delete must leave the packet, and a successful one must have removed it.
    EXPECT_EQ(fs::exists(packet.path()), c.error != DosError::kNone) << c.what;
  }
}

// The packet directory exchanged for a link to a directory that holds files
// of the same names, or moved away and another made in its place, between
// two deletes, or during the second one, after its file was checked.
TEST(ListedFiles, DeletesStayInTheDirectoryThatWasListed) {
  struct Case {
    const char* what;
    const char* other_now;  // where the never-listed directory is after the swap
    std::function<int(const TempDir&)> swap;
    bool during_delete = false;
  };
  // The listed directory ends up at "link" and the never-listed one at "mail". fs::rename throws
  // when it fails, so reaching the end is success, and 0 says so in the manner of renameat2.
  const auto move_away_for_another = [](const TempDir& s) {
    fs::rename(s / "mail", s / "link");
    fs::rename(s / "other", s / "mail");
    return 0;
  };
  for (const Case& c : {
           Case{"moved away for another", "mail", move_away_for_another},
           Case{"exchanged for a link", "other",
                [](const TempDir& s) {
                  fs::create_directory_symlink(s / "other", s / "link");
                  // Exchanges the two names in a single step: "mail" becomes the link to "other",
                  // and the listed directory is found at "link".
                  return ::renameat2(AT_FDCWD, (s / "mail").c_str(), AT_FDCWD, (s / "link").c_str(),
                                     RENAME_EXCHANGE);
                }},
           Case{"moved away for another as the file is checked", "mail", move_away_for_another,
                true},
       }) {
    TempDir scratch;
    for (const char* dir : {"mail", "other"}) {
      scratch.dir(dir);
      for (const char* name : {"a.qwk", "b.qwk"}) {
        // The contents are the directory's name, so the checks at the end can tell whose files
        // survived.
        scratch.file(std::string(dir) + "/" + name, dir);
      }
    }
    DosKernel kernel(scratch.path());
    ASSERT_EQ(kernel.change_directory("MAIL"), DosError::kNone);
    ASSERT_EQ(NamesFound(kernel, "*.QWK", 0), (std::vector<std::string>{"A.QWK", "B.QWK"}));
    // This delete comes before the swap in all the cases; the one for B.QWK meets it.
    EXPECT_EQ(kernel.delete_file("A.QWK"), DosError::kNone) << c.what;
    if (c.during_delete) {
      // Swaps the directories once, when the kernel asks about b.qwk relative to an open
      // directory, and answers the call afterwards. An open descriptor follows its directory
      // through a rename, so the answer is still about the listed file. Without `swapped` a second
      // stat would try to move the directories again.
      kernel.set_stat_at([&c, &scratch, swapped = false](int directory, const char* name,
                                                         struct stat& status, int flags) mutable {
        if (!swapped && directory != AT_FDCWD && std::string_view(name) == "b.qwk") {
          swapped = true;
          c.swap(scratch);
        }
        return ::fstatat(directory, name, &status, flags);
      });
    } else if (c.swap(scratch) != 0) {
      // These two errors mean that the kernel or the file system lacks the exchange; another one
      // fails the test instead of skipping it.
      ASSERT_TRUE(errno == EINVAL || errno == ENOSYS) << c.what << ": " << errno;
      GTEST_SKIP() << "no exchanging renames on this file system";
    }
    // The name MAIL leads elsewhere by now, yet the delete succeeds, because it works on the
    // directory that the search listed and not on its path.
    EXPECT_EQ(kernel.delete_file("B.QWK"), DosError::kNone) << c.what;
    // The listed directory is now at "link": both its files are gone.
    EXPECT_FALSE(scratch.exists("link/a.qwk")) << c.what;
    EXPECT_FALSE(scratch.exists("link/b.qwk")) << c.what;
    for (const char* name : {"a.qwk", "b.qwk"}) {
      EXPECT_EQ(Contents(scratch / c.other_now / name), "other") << c.what << ": " << name;
    }
  }
}

// A search reads the directory once but looks at each entry only when it
// delivers it: what a delete checks is the file as the program was shown it.
TEST(ListedFiles, AnEntryIsListedAsItIsWhenTheSearchDeliversIt) {
  TempDir scratch;
  SetLocalTime(scratch.file("a.qwk", "first"), 2001, 2, 3, 4, 5, 6);
  SetLocalTime(scratch.file("b.qwk", "second"), 2001, 2, 3, 4, 5, 6);
  DosKernel kernel(scratch.path());
  FindCursor cursor;
  FindData found;
  ASSERT_EQ(kernel.find_first("*.QWK", 0, cursor, found), DosError::kNone);
  EXPECT_EQ(found.name, "A.QWK");
  // Written between the two calls, when the search has begun but not yet delivered this entry. The
  // 17 bytes of the new text must show up as its size.
  scratch.file("b.qwk", "second, rewritten");
  ASSERT_EQ(kernel.find_next(cursor, found), DosError::kNone);
  EXPECT_EQ(found.name, "B.QWK");
  EXPECT_EQ(found.size, 17u) << "delivered as it is now";
  // Five bytes as before, so the size is unchanged and the modification time has to reveal the
  // write. A.QWK was delivered already, unlike B.QWK when that was rewritten.
  scratch.file("a.qwk", "FIRST");
  EXPECT_EQ(kernel.delete_file("A.QWK"), DosError::kAccessDenied) << "written since it was shown";
  EXPECT_EQ(kernel.delete_file("B.QWK"), DosError::kNone) << "unchanged since it was shown";
  EXPECT_TRUE(scratch.exists("a.qwk"));
  EXPECT_FALSE(scratch.exists("b.qwk"));
}

// The iterator's own descriptor is counted too, but it is in both counts the test compares and so
// cancels out.
size_t OpenDescriptors() {
  return static_cast<size_t>(std::distance(fs::directory_iterator("/proc/self/fd"), {}));
}

TEST_F(KernelTest, ManyListedDirectoriesHoldFewDescriptorsAndStillGuardTheirFiles) {
  scratch.dir("mail");
  SetLocalTime(scratch.file("mail/changed.qwk", "listed"), 2001, 2, 3, 4, 5, 6);
  scratch.file("mail/kept.qwk");
  // Taken before the first search, so that it holds none of the directories the kernel keeps open
  // for listings.
  const size_t before = OpenDescriptors();
  ASSERT_EQ(NamesFound(kernel, "MAIL\\*.QWK", 0).size(), 2u);
  // Twice as many directories as may be held at once, so the mail directory, listed first, has to
  // give up its place.
  for (size_t i = 0; i < 2 * kMaxHeldDirectories; ++i) {
    const std::string dir = "dir" + std::to_string(i);
    scratch.dir(dir);
    scratch.file(dir + "/file.txt");
    ASSERT_EQ(NamesFound(kernel, dir + "\\*.*", 0).size(), 1u) << dir;
  }
  EXPECT_LE(OpenDescriptors(), before + kMaxHeldDirectories);
  // The mail directory was let go long ago; its files are still checked.
  scratch.file("mail/changed.qwk", "LISTED");
  EXPECT_EQ(kernel.delete_file("MAIL\\CHANGED.QWK"), DosError::kAccessDenied);
  EXPECT_EQ(kernel.delete_file("MAIL\\KEPT.QWK"), DosError::kNone);
  EXPECT_TRUE(scratch.exists("mail/changed.qwk"));
  EXPECT_FALSE(scratch.exists("mail/kept.qwk"));
}

TEST_F(KernelTest, MakeChangeAndRemoveDirectories) {
  EXPECT_EQ(kernel.make_directory("NEWDIR"), DosError::kNone);
  EXPECT_TRUE(fs::is_directory(scratch / "NEWDIR"));
  // Names compare without regard to case, so this is the directory just made, although the host
  // could hold both.
  EXPECT_EQ(kernel.make_directory("newdir"), DosError::kAccessDenied) << "exists";
  // A name too long for 8.3 is refused and not cut short, and nothing called LONGDIRE appears.
  EXPECT_EQ(kernel.make_directory("LONGDIRECTORY"), DosError::kPathNotFound);
  EXPECT_EQ(kernel.make_directory("MISSING\\SUB"), DosError::kPathNotFound);

  const std::string start = CurrentDirectory(kernel);
  EXPECT_EQ(kernel.change_directory("NEWDIR"), DosError::kNone);
  EXPECT_EQ(CurrentDirectory(kernel), start + "\\NEWDIR");
  // The current directory cannot be removed, whether it is named by a dot or by its full path.
  EXPECT_EQ(kernel.remove_directory("."), DosError::kCurrentDirectory);
  EXPECT_EQ(kernel.remove_directory("C:\\" + start + "\\NEWDIR"), DosError::kCurrentDirectory);
  EXPECT_EQ(kernel.change_directory(".."), DosError::kNone);
  EXPECT_EQ(CurrentDirectory(kernel), start);

  scratch.file("NEWDIR/inside.txt");
  EXPECT_EQ(kernel.remove_directory("NEWDIR"), DosError::kAccessDenied) << "not empty";
  EXPECT_TRUE(scratch.exists("NEWDIR/inside.txt"));
  fs::remove(scratch / "NEWDIR/inside.txt");
  EXPECT_EQ(kernel.remove_directory("NEWDIR"), DosError::kNone);
  EXPECT_FALSE(scratch.exists("NEWDIR"));
  // Made again after removal, it is found under the same name.
  EXPECT_EQ(kernel.make_directory("NEWDIR"), DosError::kNone);
  EXPECT_EQ(kernel.change_directory("NEWDIR"), DosError::kNone);

  // A link to a directory is no directory to remove, and its target stays.
  fs::create_directory_symlink(scratch / "NEWDIR", scratch / "dirlink");
  // NEWDIR is the current directory at this point, and the link lies beside it, hence the step up.
  EXPECT_EQ(kernel.remove_directory("..\\DIRLINK"), DosError::kAccessDenied);
  EXPECT_TRUE(fs::is_directory(scratch / "NEWDIR"));

  // At the root the current directory is the empty string. The root is refused as kAccessDenied,
  // even though it is the current directory as well.
  EXPECT_EQ(kernel.change_directory("C:\\"), DosError::kNone);
  EXPECT_EQ(CurrentDirectory(kernel), "");
  EXPECT_EQ(kernel.remove_directory("C:\\"), DosError::kAccessDenied);
}

TEST_F(KernelTest, ChangeDirectoryRefusesFilesMissingPathsAndTooDeepPaths) {
  scratch.file("file.txt");
  const std::string start = CurrentDirectory(kernel);
  // FILE.TXT\.. must not be shortened to the current directory: the part before the dots has to be
  // a directory. A drive without a path is refused too.
  for (const char* path : {"FILE.TXT", "MISSING", "", "C:", "*", "FILE.TXT\\.."}) {
    EXPECT_EQ(kernel.change_directory(path), DosError::kPathNotFound) << path;
  }
  EXPECT_EQ(CurrentDirectory(kernel), start);

  std::string deep;
  // Each level adds nine characters, a backslash and eight letters. Eight levels make 72, more
  // than the 63 allowed, so the length stops the loop before the tree runs out.
  for (int level = 0; level < 8; ++level) deep += "directry/";
  scratch.dir(deep);
  DosError error = DosError::kNone;
  while ((error = kernel.change_directory("DIRECTRY")) == DosError::kNone) {
    EXPECT_LE(CurrentDirectory(kernel).size(), kMaxDirectoryLength);
  }
  EXPECT_EQ(error, DosError::kPathNotFound);
  // The step refused would have added nine, so the length reached must already be within nine of
  // the limit; stopping earlier would be a failure.
  EXPECT_GT(CurrentDirectory(kernel).size(), kMaxDirectoryLength - 9);
}

TEST_F(KernelTest, TheCurrentDirectoryNeverComesBackLongerThanDosCanReport) {
  // A current directory exactly 63 characters long, its last part a plain name.
  const size_t start = CurrentDirectory(kernel).size();
  ASSERT_LE(start + 12, kMaxDirectoryLength);
  std::string host_path;
  size_t length = start;
  // Leaves a rest of 7 to 11 characters, so the filler is 1 to 5 letters long and a valid name.
  // From a start of 30, five rounds leave 33 - 25 = 8: a backslash, two letters and the five
  // characters of "\MAIL".
  while (kMaxDirectoryLength - length >= 12) {
    host_path += "dirs/";
    length += 5;
  }
  // "\" and the filler, then "\MAIL".
  const size_t filler = kMaxDirectoryLength - length - 1 - 5;
  ASSERT_GE(filler, 1u);
  host_path += std::string(filler, 'f') + "/mail";
  scratch.dir(host_path);
  ASSERT_EQ(kernel.change_directory(UpperAscii(host_path)), DosError::kNone);
  ASSERT_EQ(CurrentDirectory(kernel).size(), kMaxDirectoryLength);

  // Removed on the host, and made again by DOS: the name MAIL now belongs to
  // the new directory, and the old one would show as MAIL~1.
  fs::remove(scratch / host_path);
  ASSERT_EQ(kernel.make_directory("..\\MAIL"), DosError::kNone);
  std::string directory = "unchanged";
  const DosError error = kernel.current_directory(0, directory);
  // MAIL~1 would make the path 65 characters long. Either answer is accepted, a path that fits or
  // an error, but an error must leave the caller's string alone.
  if (error == DosError::kNone) {
    EXPECT_LE(directory.size(), kMaxDirectoryLength) << directory;
  } else {
    EXPECT_EQ(directory, "unchanged");
  }
}

TEST(KernelRoot, NoLinkLeadsOutOfTheDrive) {
  TempDir scratch;
  const auto secret = scratch.file("secret.txt", "secret");
  // Deep enough that this directory becomes the drive's root, which puts the scratch directory and
  // secret.txt outside the drive.
  std::string deep = "directry";
  for (int level = 0; level < 6; ++level) deep += "/directry";
  const fs::path root = scratch.dir(deep);
  scratch.dir(deep + "/inner");
  scratch.file(deep + "/inner/note.txt", "note");
  fs::create_directory_symlink(scratch.path(), root / "outdir");
  fs::create_symlink(secret, root / "out.txt");
  fs::create_directory_symlink(root / "inner", root / "indir");
  DosKernel kernel(root);
  ASSERT_EQ(kernel.drive_root(), fs::canonical(root));

  // Links that lead out are missing from the listing, although the mask asks for all kinds of
  // entries; INDIR, whose target is inside, is shown.
  EXPECT_EQ(NamesFound(kernel, "*.*", 0x3F), (std::vector<std::string>{"INDIR", "INNER"}));
  uint8_t attributes = 0;
  EXPECT_EQ(kernel.get_attributes("OUT.TXT", attributes), DosError::kFileNotFound);
  EXPECT_EQ(kernel.set_attributes("OUT.TXT", 0x01), DosError::kFileNotFound);
  EXPECT_EQ(kernel.delete_file("OUT.TXT"), DosError::kFileNotFound);
  EXPECT_EQ(kernel.change_directory("OUTDIR"), DosError::kPathNotFound);
  EXPECT_EQ(kernel.make_directory("OUTDIR\\NEW"), DosError::kPathNotFound);
  EXPECT_FALSE(kernel.host_file("OUTDIR\\SECRET.TXT"));
  // At the root .. stays where it is, so this looks for SECRET.TXT in the root, which has none.
  EXPECT_FALSE(kernel.host_file("..\\SECRET.TXT"));
  EXPECT_TRUE(fs::exists(secret));
  // The refused delete must have spared the link as well as the file it points to.
  EXPECT_TRUE(fs::is_symlink(root / "out.txt"));
  EXPECT_FALSE(fs::exists(scratch / "NEW"));

  // A link that stays on the drive is followed.
  const auto note = kernel.host_file("INDIR\\NOTE.TXT");
  ASSERT_TRUE(note);
  EXPECT_EQ(Contents(*note), "note");
}

// host_file turns a DOS path into the host path of an existing file, which the caller then opens
// itself. A directory, a missing file, a wildcard and an empty path give nothing, so the result
// has to be tested before use.
TEST_F(KernelTest, HostFilesForReading) {
  scratch.file("notes.txt", "text");
  scratch.dir("sub");
  const auto found = kernel.host_file("notes.txt");
  ASSERT_TRUE(found);
  EXPECT_EQ(Contents(*found), "text");
  for (const char* path : {"SUB", "MISSING.TXT", "*.TXT", ""}) {
    EXPECT_FALSE(kernel.host_file(path)) << path;
  }
}

}  // namespace
}  // namespace mopkit::dos
