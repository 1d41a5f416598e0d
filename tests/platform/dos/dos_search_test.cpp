#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/dos/dos_kernel.h"
#include "tests/platform/dos/kernel_fixture.h"
#include "tests/platform/dos/scratch_dir.h"

namespace mopkit::dos {
namespace {

namespace fs = std::filesystem;
using test_support::FindAll;
using test_support::KernelTest;
using test_support::MakeReadOnly;
using test_support::NamesFound;
using test_support::SetDosAttrib;
using test_support::SetLocalTime;

TEST_F(KernelTest, SearchOrderAndTheDirectoryEntriesOfASubdirectory) {
  scratch.dir("sub/dir");
  scratch.file("sub/b.txt");
  scratch.file("sub/a.txt");
  scratch.file("sub/0.txt");
  EXPECT_EQ(NamesFound(kernel, "SUB\\*.*", 0x10),
            (std::vector<std::string>{".", "..", "0.TXT", "A.TXT", "B.TXT", "DIR"}));
  EXPECT_EQ(NamesFound(kernel, "SUB\\*.*", 0x00),
            (std::vector<std::string>{"0.TXT", "A.TXT", "B.TXT"}));
  EXPECT_EQ(NamesFound(kernel, "SUB\\.", 0x10), std::vector<std::string>{"."});
  const auto dots = FindAll(kernel, "SUB\\*.*", 0x10);
  EXPECT_EQ(dots[0].attribute, 0x10);
  EXPECT_EQ(dots[1].attribute, 0x10);
}

TEST_F(KernelTest, TheAttributeMaskAsDosAppliesIt) {
  scratch.file("plain.txt");
  MakeReadOnly(scratch.file("ro.txt"));
  scratch.file(".hid");
  ASSERT_TRUE(SetDosAttrib(scratch.file("sys.txt"), "0x04"));
  scratch.dir("dir");
  struct Case {
    uint8_t mask;
    std::vector<std::string> names;
  };
  for (const Case& c : {
           Case{0x00, {"PLAIN.TXT", "RO.TXT"}},
           Case{0x01, {"PLAIN.TXT", "RO.TXT"}},
           Case{0x02, {"HID~1", "PLAIN.TXT", "RO.TXT"}},
           Case{0x04, {"PLAIN.TXT", "RO.TXT", "SYS.TXT"}},
           Case{0x10, {".", "..", "DIR", "PLAIN.TXT", "RO.TXT"}},
           Case{0x08, {}},
           Case{0x3F, {".", "..", "DIR", "HID~1", "PLAIN.TXT", "RO.TXT", "SYS.TXT"}},
       }) {
    EXPECT_EQ(NamesFound(kernel, "*.*", c.mask), c.names) << "mask " << +c.mask;
  }
}

TEST_F(KernelTest, FindDataCarriesSizeTimeAndDate) {
  const auto file = scratch.file("mail.qwk", "12345");
  SetLocalTime(file, 2012, 12, 25, 13, 7, 3);
  const auto big = scratch.file("big.dat");
  fs::resize_file(big, 3ull << 30);  // sparse: costs no space
  scratch.dir("sub");

  const auto found = FindAll(kernel, "*.*", 0x10);
  ASSERT_EQ(found.size(), 5u);
  EXPECT_EQ(found[2].name, "BIG.DAT");
  EXPECT_EQ(found[2].size, kMaxFileSize);
  EXPECT_EQ(found[3].name, "MAIL.QWK");
  EXPECT_EQ(found[3].size, 5u);
  EXPECT_EQ(found[3].attribute, 0x20);
  EXPECT_EQ(found[3].time, (13 << 11) | (7 << 5) | 1);
  EXPECT_EQ(found[3].date, ((2012 - 1980) << 9) | (12 << 5) | 25);
  EXPECT_EQ(found[4].name, "SUB");
  EXPECT_EQ(found[4].size, 0u);
}

TEST_F(KernelTest, SearchesAreSnapshotsThatTheirCursorsAloneContinue) {
  for (const char* name : {"a.qwk", "b.qwk", "c.qwk"}) scratch.file(name);
  FindCursor first;
  FindData found;
  ASSERT_EQ(kernel.find_first("*.QWK", 0, first, found), DosError::None);
  EXPECT_EQ(found.name, "A.QWK");
  scratch.file("b0.qwk");
  fs::remove(scratch / "c.qwk");

  FindCursor copy = first;
  ASSERT_EQ(kernel.find_next(first, found), DosError::None);
  EXPECT_EQ(found.name, "B.QWK");
  FindCursor other;
  ASSERT_EQ(kernel.find_first("*.QWK", 0, other, found), DosError::None);
  ASSERT_EQ(kernel.find_next(copy, found), DosError::None);
  EXPECT_EQ(found.name, "B.QWK") << "a copied cursor goes on from where it was copied";
  ASSERT_EQ(kernel.find_next(first, found), DosError::None);
  EXPECT_EQ(found.name, "C.QWK") << "the snapshot still holds a file removed since";
  EXPECT_EQ(kernel.find_next(first, found), DosError::NoMoreFiles);
  EXPECT_EQ(kernel.find_next(first, found), DosError::NoMoreFiles);
  ASSERT_EQ(kernel.find_next(other, found), DosError::None);
  EXPECT_EQ(found.name, "B.QWK");
  ASSERT_EQ(kernel.find_next(other, found), DosError::None);
  EXPECT_EQ(found.name, "B0.QWK");

  // Dropped searches are forgotten once enough newer ones were made.
  for (size_t i = 0; i < kMaxSearches; ++i) {
    FindCursor later;
    ASSERT_EQ(kernel.find_first("*.QWK", 0, later, found), DosError::None);
  }
  EXPECT_EQ(kernel.find_next(copy, found), DosError::NoMoreFiles);
  FindCursor stranger{.search = 9999, .next = 0};
  EXPECT_EQ(kernel.find_next(stranger, found), DosError::NoMoreFiles);
}

TEST_F(KernelTest, SearchFailures) {
  scratch.file("mail.qwk");
  FindCursor cursor;
  FindData found;
  struct Case {
    const char* spec;
    DosError error;
  };
  for (const Case& c : {
           Case{"*.REP", DosError::NoMoreFiles},
           Case{"MISSING\\*.*", DosError::PathNotFound},
           Case{"LONGFILENAME.QWK", DosError::NoMoreFiles},
           Case{"E:*.*", DosError::InvalidDrive},
           Case{"", DosError::PathNotFound},
       }) {
    EXPECT_EQ(kernel.find_first(c.spec, 0x3F, cursor, found), c.error) << c.spec;
  }
  EXPECT_EQ(kernel.find_first("mail.qwk", 0, cursor, found), DosError::None)
      << "DOS upper-cases the search pattern";
}

TEST_F(KernelTest, OnlyFilesAndDirectoriesAreSeen) {
  scratch.file("mail.qwk");
  ASSERT_EQ(::mkfifo((scratch / "pipe").c_str(), 0644), 0);
  EXPECT_EQ(NamesFound(kernel, "*.*", 0x27), std::vector<std::string>{"MAIL.QWK"});
  uint8_t attributes = 0;
  EXPECT_EQ(kernel.get_attributes("PIPE", attributes), DosError::FileNotFound);
  EXPECT_EQ(kernel.delete_file("PIPE"), DosError::FileNotFound);
  EXPECT_FALSE(kernel.host_file("PIPE"));
  EXPECT_TRUE(scratch.exists("pipe"));
}

}  // namespace
}  // namespace mopkit::dos
