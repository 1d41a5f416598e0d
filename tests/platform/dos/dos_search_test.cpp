/*
 * Fills temporary directories with real files, searches them through the kernel and compares the
 * DOS names, attributes, sizes and order that come back. A search freezes its matches when it
 * starts, and a cursor then walks through them. The names it delivers are handles: other calls
 * turn them back into host files to read or delete, so the tests also check that a name stays the
 * same whatever was searched before. The larger tables work out aliases and attributes
 * independently of the kernel and expect results sorted by DOS name.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/dos/dos_kernel.h"
#include "platform/dos/dos_names.h"
#include "tests/platform/dos/kernel_fixture.h"
#include "tests/support/host_files.h"
#include "tests/support/temp_dir.h"

namespace mopkit::dos {
namespace {

namespace fs = std::filesystem;
using test_support::Contents;
using test_support::FindAll;
using test_support::KernelTest;
using test_support::MakeReadOnly;
using test_support::NamesFound;
using test_support::SetDosAttrib;
using test_support::SetLocalTime;
using test_support::TempDir;

TEST_F(KernelTest, SearchOrderAndTheDirectoryEntriesOfASubdirectory) {
  scratch.dir("sub/dir");
  scratch.file("sub/b.txt");
  scratch.file("sub/a.txt");
  scratch.file("sub/0.txt");
  // Mask 0x10 adds directories, including the two dot entries, to the ordinary files. The order is
  // that of the names, not of creation, and DIR is sorted in among the files.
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
  // Bits 0x02, 0x04 and 0x10 each let in a kind that is otherwise left out. Read-only files appear
  // under mask 0 already, so 0x01 changes nothing. The bit 0x08 alone finds nothing, but within
  // 0x3F it takes nothing away.
  for (const Case& c : {
           Case{0x00, {"PLAIN.TXT", "RO.TXT"}},
           Case{0x01, {"PLAIN.TXT", "RO.TXT"}},
           Case{0x02, {"HID~1", "PLAIN.TXT", "RO.TXT"}},
           Case{0x04, {"PLAIN.TXT", "RO.TXT", "SYS.TXT"}},
           Case{0x10, {".", "..", "DIR", "PLAIN.TXT", "RO.TXT"}},
           Case{0x08, {}},
           Case{0x3F, {".", "..", "DIR", "HID~1", "PLAIN.TXT", "RO.TXT", "SYS.TXT"}},
       }) {
    // The plus promotes the uint8_t to int; otherwise the stream would print it as a character.
    EXPECT_EQ(NamesFound(kernel, "*.*", c.mask), c.names) << "mask " << +c.mask;
  }
}

TEST_F(KernelTest, FindDataCarriesSizeTimeAndDate) {
  const auto file = scratch.file("mail.qwk", "12345");
  SetLocalTime(file, 2012, 12, 25, 13, 7, 3);
  const auto big = scratch.file("big.dat");
  // 3 << 30 bytes is more than the largest size DOS can be shown, so the search must report
  // kMaxFileSize instead of the true size.
  fs::resize_file(big, 3ull << 30);  // sparse: costs no space
  scratch.dir("sub");

  const auto found = FindAll(kernel, "*.*", 0x10);
  ASSERT_EQ(found.size(), 5u);
  // Indexes start at 2 because mask 0x10 puts . and .. first.
  EXPECT_EQ(found[2].name, "BIG.DAT");
  EXPECT_EQ(found[2].size, kMaxFileSize);
  EXPECT_EQ(found[3].name, "MAIL.QWK");
  EXPECT_EQ(found[3].size, 5u);
  EXPECT_EQ(found[3].attribute, 0x20);
  // DOS packs the time as hour, minute and two-second units: 13:07:03 gives 26624 + 224 + 1 =
  // 26849, where 3 seconds round down to 1 unit. The date counts years from 1980, so 2012 is
  // stored as 32.
  EXPECT_EQ(found[3].time, (13 << 11) | (7 << 5) | 1);
  EXPECT_EQ(found[3].date, ((2012 - 1980) << 9) | (12 << 5) | 25);
  EXPECT_EQ(found[4].name, "SUB");
  EXPECT_EQ(found[4].size, 0u);
}

TEST_F(KernelTest, SearchesAreSnapshotsThatTheirCursorsAloneContinue) {
  for (const char* name : {"a.qwk", "b.qwk", "c.qwk"}) scratch.file(name);
  FindCursor first;
  FindData found;
  ASSERT_EQ(kernel.find_first("*.QWK", 0, first, found), DosError::kNone);
  EXPECT_EQ(found.name, "A.QWK");
  // One file is added and one removed after the first search began. The running search must show
  // neither change; the one started later as other must show both.
  scratch.file("b0.qwk");
  fs::remove(scratch / "c.qwk");

  // The position lives in the cursor and the results in the kernel, so advancing first doesn't
  // move the copy.
  FindCursor copy = first;
  ASSERT_EQ(kernel.find_next(first, found), DosError::kNone);
  EXPECT_EQ(found.name, "B.QWK");
  FindCursor other;
  ASSERT_EQ(kernel.find_first("*.QWK", 0, other, found), DosError::kNone);
  ASSERT_EQ(kernel.find_next(copy, found), DosError::kNone);
  EXPECT_EQ(found.name, "B.QWK") << "a copied cursor goes on from where it was copied";
  ASSERT_EQ(kernel.find_next(first, found), DosError::kNone);
  EXPECT_EQ(found.name, "C.QWK") << "the snapshot still holds a file removed since";
  EXPECT_EQ(kernel.find_next(first, found), DosError::kNoMoreFiles);
  EXPECT_EQ(kernel.find_next(first, found), DosError::kNoMoreFiles);
  ASSERT_EQ(kernel.find_next(other, found), DosError::kNone);
  EXPECT_EQ(found.name, "B.QWK");
  ASSERT_EQ(kernel.find_next(other, found), DosError::kNone);
  EXPECT_EQ(found.name, "B0.QWK");

  // Dropped searches are forgotten once enough newer ones were made.
  for (size_t i = 0; i < kMaxSearches; ++i) {
    FindCursor later;
    ASSERT_EQ(kernel.find_first("*.QWK", 0, later, found), DosError::kNone);
  }
  // This copy stopped at B.QWK and still had C.QWK to come. The error therefore shows that its
  // search was dropped, not that it was used up.
  EXPECT_EQ(kernel.find_next(copy, found), DosError::kNoMoreFiles);
  FindCursor stranger{.search = 9999, .next = 0};
  EXPECT_EQ(kernel.find_next(stranger, found), DosError::kNoMoreFiles);
}

// Host names that end like a packet, or almost, each file holding its own name.
class PacketKindTest : public KernelTest {
 protected:
  // Each file contains its own name, so reading the file behind a DOS name tells which host file
  // the kernel meant.
  void SetUp() override {
    for (const char* name : kHostNames) scratch.file(name, name);
  }
  static constexpr const char* kHostNames[] = {
      "quarterly.report", "notes.repo", "reply.rep", "archive.qwkz",    "x.qwk2", "a.qwk.bak",
      "MYBBS.QWK",        "mybbs.qwk",  "foo.qwk ",  "longname123.qwk", ".qwk",   "a.q k"};
};

TEST_F(PacketKindTest, ASearchForAKindFindsExactlyTheHostNamesOfThatExtension) {
  struct Case {
    const char* spec;
    std::vector<std::string> hosts;
  };
  // The cut extensions of report and repo become RE~, which *.RE? matches and *.REP doesn't. Five
  // question marks take FOO~1 and MYBBS but not the seven characters of MYBBS~1.
  for (const Case& c : {
           Case{"*.QWK", {"foo.qwk ", "longname123.qwk", "MYBBS.QWK", "mybbs.qwk"}},
           Case{"*.REP", {"reply.rep"}},
           Case{"?????.QWK", {"foo.qwk ", "MYBBS.QWK"}},
           Case{"*.RE?", {"quarterly.report", "notes.repo", "reply.rep"}},
       }) {
    std::vector<std::string> found;
    for (const auto& name : NamesFound(kernel, c.spec, 0x27)) {
      const auto host = kernel.host_file(name);
      // A name that leads to no file enters the list as a message, so the comparison fails and
      // says which name it was.
      found.push_back(host ? Contents(*host) : "no file for " + name);
    }
    std::sort(found.begin(), found.end());
    std::vector<std::string> wanted = c.hosts;
    std::sort(wanted.begin(), wanted.end());
    EXPECT_EQ(found, wanted) << c.spec;
  }
  EXPECT_EQ(NamesFound(kernel, "*.QWK", 0x27),
            (std::vector<std::string>{"FOO~1.QWK", "LONGNA~1.QWK", "MYBBS.QWK", "MYBBS~1.QWK"}));
}

TEST_F(PacketKindTest, EveryNameStaysVisibleUnderTheSameNameWhateverWasSearchedFirst) {
  const auto everything = NamesFound(kernel, "*.*", 0x27);
  // Mask 0x27 lacks the directory bit, so no dot entries add to the count.
  ASSERT_EQ(everything.size(), std::size(kHostNames));
  EXPECT_TRUE(std::all_of(everything.begin(), everything.end(), IsValidShortName));
  // Comparing neighbours is enough to find duplicates because the results come sorted.
  EXPECT_EQ(std::adjacent_find(everything.begin(), everything.end()), everything.end());
  // Another kernel that names the packets first names everything alike.
  DosKernel packets_first(scratch.path());
  NamesFound(packets_first, "*.QWK", 0x27);
  NamesFound(packets_first, "*.REP", 0x27);
  EXPECT_EQ(NamesFound(packets_first, "*.*", 0x27), everything);
}

TEST_F(PacketKindTest, DeletingEveryListedPacketLeavesEveryOtherFile) {
  for (const char* spec : {"*.QWK", "*.REP"}) {
    // NamesFound has finished the search and returned its own list, so deleting in the loop
    // doesn't disturb it.
    for (const auto& name : NamesFound(kernel, spec, 0x27)) {
      EXPECT_EQ(kernel.delete_file(name), DosError::kNone) << name;
    }
  }
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(scratch.path())) {
    left.push_back(entry.path().filename().string());
  }
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{".qwk", "a.q k", "a.qwk.bak", "archive.qwkz",
                                            "notes.repo", "quarterly.report", "x.qwk2"}));
}

TEST_F(KernelTest, SearchFailures) {
  scratch.file("mail.qwk");
  FindCursor cursor;
  FindData found;
  struct Case {
    const char* spec;
    DosError error;
  };
  // A missing directory is a path error, but a pattern that can't be compiled, such as the
  // overlong name, simply finds nothing. The second is what a program expects when no file
  // matches.
  for (const Case& c : {
           Case{"*.REP", DosError::kNoMoreFiles},
           Case{"MISSING\\*.*", DosError::kPathNotFound},
           Case{"LONGFILENAME.QWK", DosError::kNoMoreFiles},
           Case{"E:*.*", DosError::kInvalidDrive},
           Case{"", DosError::kPathNotFound},
       }) {
    EXPECT_EQ(kernel.find_first(c.spec, 0x3F, cursor, found), c.error) << c.spec;
  }
  // CompilePattern refuses lower case, so the kernel has to convert the pattern before compiling
  // it.
  EXPECT_EQ(kernel.find_first("mail.qwk", 0, cursor, found), DosError::kNone)
      << "DOS upper-cases the search pattern";
}

TEST_F(KernelTest, OnlyFilesAndDirectoriesAreSeen) {
  scratch.file("mail.qwk");
  ASSERT_EQ(::mkfifo((scratch / "pipe").c_str(), 0644), 0);
  // The mask leaves out directories but admits hidden and system files, so the pipe is missing
  // because of its type and not its attributes.
  EXPECT_EQ(NamesFound(kernel, "*.*", 0x27), std::vector<std::string>{"MAIL.QWK"});
  uint8_t attributes = 0;
  EXPECT_EQ(kernel.get_attributes("PIPE", attributes), DosError::kFileNotFound);
  EXPECT_EQ(kernel.delete_file("PIPE"), DosError::kFileNotFound);
  EXPECT_FALSE(kernel.host_file("PIPE"));
  EXPECT_TRUE(scratch.exists("pipe"));
}

// What a search delivers of each entry, in order, for directories of every
// kind of name and attribute: case twins, long names, hidden and read-only
// files, and one of 300 entries.
struct Shown {
  std::string name;
  uint8_t attribute = 0;
  uint32_t size = 0;
  bool operator==(const Shown&) const = default;
};

// Lets a failed comparison print readable entries; the plus keeps the attribute from being printed
// as a character.
std::ostream& operator<<(std::ostream& out, const Shown& shown) {
  return out << shown.name << " attr " << +shown.attribute << " size " << shown.size;
}

std::vector<Shown> ShownBy(DosKernel& kernel, std::string_view spec, uint8_t mask) {
  std::vector<Shown> shown;
  for (const auto& found : FindAll(kernel, spec, mask)) {
    shown.push_back({.name = found.name, .attribute = found.attribute, .size = found.size});
  }
  return shown;
}

// 300 packets: every tenth hidden by its stored attributes, every fifteenth
// read-only, every third under a long name, every seventh with a lower-case
// twin of its name; each holds as many bytes as its number modulo 5.
void MakeThreeHundred(const TempDir& scratch) {
  for (int i = 0; i < 300; ++i) {
    // Adding 1000 and dropping the first digit pads to three places: 7 becomes 007. Byte order
    // then equals numeric order, which the expected aliases depend on.
    const std::string number = std::to_string(1000 + i).substr(1);
    const std::string name =
        i % 3 == 0 ? "long packet name " + number + ".qwk" : "P" + number + ".QWK";
    const auto path = scratch.file(name, std::string(static_cast<size_t>(i % 5), 'x'));
    if (i % 10 == 0) {
      ASSERT_TRUE(SetDosAttrib(path, "0x02"));
    }
    if (i % 15 == 0) MakeReadOnly(path);
    // Multiples of 3 are skipped because they have a long name and no plain P name to be twinned.
    // The twin gets neither the hidden nor the read-only attribute of its partner.
    if (i % 7 == 0 && i % 3 != 0) scratch.file("p" + number + ".qwk", "twin");
  }
}

// Computes the expected listing from the same rules as MakeThreeHundred; a change in one needs the
// same change in the other.
std::vector<Shown> ThreeHundredShown(bool hidden_too) {
  std::vector<Shown> shown;
  int alias = 0;
  for (int i = 0; i < 300; ++i) {
    const std::string number = std::to_string(1000 + i).substr(1);
    const auto size = static_cast<uint32_t>(i % 5);
    // A stored attribute value replaces the default, so a hidden packet has no archive bit.
    // Read-only is added on top: number 30 ends up with both kHidden and kReadOnly.
    uint8_t attribute = i % 10 == 0 ? kHidden : kArchive;
    if (i % 15 == 0) attribute |= kReadOnly;
    if (i % 3 == 0) {
      // Long names are numbered in their byte order, which is i's.
      const std::string digits = std::to_string(++alias);
      // The base shrinks as the number grows, giving LONGPA~1, LONGP~10 and LONG~100, each eight
      // characters long.
      const std::string name =
          std::string("LONGPACKETNAME").substr(0, 7 - digits.size()) + "~" + digits + ".QWK";
      // The number was already taken above, since hidden files use up aliases too: packet 000
      // holds ~1 unseen, and the first one shown is 003 with ~2.
      if (hidden_too || i % 10 != 0) shown.push_back({name, attribute, size});
      continue;
    }
    if (hidden_too || i % 10 != 0) shown.push_back({"P" + number + ".QWK", attribute, size});
    // Not tied to hidden_too, because the twin is visible even where its partner is hidden, as
    // with number 70. The 4 is the length of its content.
    if (i % 7 == 0) shown.push_back({"P" + number + "~1.QWK", kArchive, 4});
  }
  // Sorting is needed because ~ comes after the letters: LONGP~10 follows LONGPA~1 and also
  // LONGPA~9.
  std::sort(shown.begin(), shown.end(),
            [](const Shown& a, const Shown& b) { return a.name < b.name; });
  return shown;
}

TEST(SearchResults, EveryEntryAndItsOrderForEachKindOfDirectory) {
  struct Case {
    const char* what;
    std::function<void(const TempDir&)> make;
    const char* spec;
    uint8_t mask;
    std::vector<Shown> shown;
  };
  // Each file has a different size, which tells which twin got which name. MAIL.QWK keeps its own;
  // the rest are numbered in byte order, MAIL.qwk, Mail.qwk, mail.qwk, giving sizes 4, 3 and 1 for
  // ~1 to ~3.
  const auto twins = [](const TempDir& s) {
    s.file("mail.qwk", "a");
    s.file("MAIL.QWK", "bb");
    s.file("Mail.qwk", "ccc");
    s.file("MAIL.qwk", "dddd");
    s.file("mail-2.qwk", "eeeee");
  };
  // AVERYL~1.QWK is a host name that is valid as it stands and keeps it, so the long names start
  // at ~2. A space sorts before a dot, which puts the longer name "too" ahead of the other.
  const auto long_names = [](const TempDir& s) {
    s.file("a very long name.qwk", "1");
    s.file("a very long name too.qwk", "22");
    s.file("readme.markdown", "333");
    s.file("AVERYL~1.QWK", "4444");
    s.file(".hidden.qwk", "55555");
    s.file("with space.rep");
  };
  // Covers attributes from three sources: file permissions, a leading dot and a stored value. A
  // leading dot gives 0x22, hidden with archive, whereas the stored 0x03 yields exactly 0x03. The
  // directory keeps its own bit beside a stored one: 0x10 and 0x02 make 0x12.
  const auto attributes = [](const TempDir& s) {
    s.file("plain.txt", "1");
    MakeReadOnly(s.file("ro.txt", "22"));
    ASSERT_TRUE(SetDosAttrib(s.file("hid.txt", "333"), "0x02"));
    ASSERT_TRUE(SetDosAttrib(s.file("sys.txt", "4444"), "0x24"));
    const auto both = s.file("both.txt", "55555");
    ASSERT_TRUE(SetDosAttrib(both, "0x03"));
    MakeReadOnly(both);
    s.file(".dotted");
    s.dir("dir");
    s.dir("dir/inner");
    s.file("dir/inside.txt", "666666");
    ASSERT_TRUE(SetDosAttrib(s.dir("hiddendir"), "0x02"));
  };
  for (const Case& c : {
           Case{"case twins",
                twins,
                "*.QWK",
                0x00,
                {{"MAIL-2.QWK", 0x20, 5},
                 {"MAIL.QWK", 0x20, 2},
                 {"MAIL~1.QWK", 0x20, 4},
                 {"MAIL~2.QWK", 0x20, 3},
                 {"MAIL~3.QWK", 0x20, 1}}},
           Case{"case twins, one pattern",
                twins,
                "MAIL~?.QWK",
                0x00,
                {{"MAIL~1.QWK", 0x20, 4}, {"MAIL~2.QWK", 0x20, 3}, {"MAIL~3.QWK", 0x20, 1}}},
           Case{"long names, all",
                long_names,
                "*.*",
                0x3F,
                {{".", 0x10, 0},
                 {"..", 0x10, 0},
                 {"AVERYL~1.QWK", 0x20, 4},
                 {"AVERYL~2.QWK", 0x20, 2},
                 {"AVERYL~3.QWK", 0x20, 1},
                 {"HIDDEN~1.QWK", 0x22, 5},
                 {"README~1.MA~", 0x20, 3},
                 {"WITHSP~1.REP", 0x20, 0}}},
           Case{"long names, hidden left out",
                long_names,
                "*.QWK",
                0x00,
                {{"AVERYL~1.QWK", 0x20, 4}, {"AVERYL~2.QWK", 0x20, 2}, {"AVERYL~3.QWK", 0x20, 1}}},
           Case{"attributes, plain mask",
                attributes,
                "*.*",
                0x00,
                {{"PLAIN.TXT", 0x20, 1}, {"RO.TXT", 0x21, 2}}},
           Case{"attributes, every mask bit",
                attributes,
                "*.*",
                0x3F,
                {{".", 0x10, 0},
                 {"..", 0x10, 0},
                 {"BOTH.TXT", 0x03, 5},
                 {"DIR", 0x10, 0},
                 {"DOTTED~1", 0x22, 0},
                 {"HID.TXT", 0x02, 3},
                 {"HIDDEN~1", 0x12, 0},
                 {"PLAIN.TXT", 0x20, 1},
                 {"RO.TXT", 0x21, 2},
                 {"SYS.TXT", 0x24, 4}}},
           Case{"attributes, subdirectory",
                attributes,
                "DIR\\*.*",
                0x10,
                {{".", 0x10, 0}, {"..", 0x10, 0}, {"INNER", 0x10, 0}, {"INSIDE.TXT", 0x20, 6}}},
           Case{"300 entries", MakeThreeHundred, "*.QWK", 0x00, ThreeHundredShown(false)},
           Case{"300 entries, hidden too", MakeThreeHundred, "*.*", 0x27, ThreeHundredShown(true)},
       }) {
    TempDir scratch;
    c.make(scratch);
    DosKernel kernel(scratch.path());
    EXPECT_EQ(ShownBy(kernel, c.spec, c.mask), c.shown) << c.what;
    // A second search of the same run sees the same names.
    EXPECT_EQ(ShownBy(kernel, c.spec, c.mask), c.shown) << c.what << ", searched again";
  }
}

}  // namespace
}  // namespace mopkit::dos
