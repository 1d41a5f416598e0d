/*
 * Checks the directory search from the bytes of a DOS find buffer up to a filled file table. The
 * DecodeFindData cases need no machine: they build a buffer by hand and compare the decoded text.
 * The ScanTest cases put real host files into a scratch directory, make it the working directory
 * of an emulated PC and search it through DOS. Besides the results they read the host's record of
 * interrupt calls, which shows the order of the calls around a search and whether DOS was called
 * at all.
 */
#include "biosutil/directory_scan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "biosutil/dos_call.h"
#include "biosutil/dos_paths.h"
#include "biosutil/file_attributes.h"
#include "platform/core/machine.h"
#include "platform/program/interrupts.h"
#include "platform/test_host/test_host.h"
#include "tests/support/host_files.h"
#include "tests/support/temp_dir.h"

namespace mopkit {
namespace {

using test_support::MakeReadOnly;
using test_support::SetDosAttrib;
using test_support::TempDir;

// A find buffer as DOS leaves it.
std::string FindBuffer(uint8_t attribute, uint16_t time, uint16_t date, uint32_t size,
                       const std::string& name) {
  // The first 21 bytes are DOS's own search state and stay zero here. Behind them come the
  // attribute at 21, time at 22, date at 24, size at 26 and name at 30, with the low byte of each
  // number first.
  std::string buffer(kFindBufferSize, '\0');
  buffer[21] = static_cast<char>(attribute);
  buffer[22] = static_cast<char>(time & 0xFF);
  buffer[23] = static_cast<char>(time >> 8);
  buffer[24] = static_cast<char>(date & 0xFF);
  buffer[25] = static_cast<char>(date >> 8);
  for (int i = 0; i < 4; ++i) buffer[26 + i] = static_cast<char>((size >> (8 * i)) & 0xFF);
  // Overwrites in place and keeps the length at 43: the name field has 13 bytes, so a name of up
  // to 12 characters still has a NUL behind it.
  buffer.replace(30, name.size(), name);
  return buffer;
}

constexpr uint16_t Time(int hour, int minute, int second) {
  // Five bits are left for the seconds, so they are stored halved and an odd second is lost: 59 is
  // stored as 29 and reads back as 58.
  return static_cast<uint16_t>((hour << 11) | (minute << 5) | (second / 2));
}
constexpr uint16_t Date(int year, int month, int day) {
  // The year is counted from 1980 in the top seven bits. 2044 gives 64 << 9 = 0x8000, the first
  // year to set the top bit, which a signed 16-bit reading would take for a negative number; 2107
  // is the last year that fits.
  return static_cast<uint16_t>(((year - 1980) << 9) | (month << 5) | day);
}

TEST(DecodeFindData, TimesOnTheTwelveHourClock) {
  struct Case {
    uint16_t time;
    const char* text;
  };
  // Hour 0 is shown as 12am and hour 12 stays 12pm; an hour of one digit gets a leading blank, so
  // the text is 10 characters long in each case.
  for (const Case& c : {
           Case{Time(0, 5, 10), "12:05:10am"},
           Case{Time(11, 59, 58), "11:59:58am"},
           Case{Time(12, 0, 0), "12:00:00pm"},
           Case{Time(13, 7, 2), " 1:07:02pm"},
           Case{Time(23, 59, 58), "11:59:58pm"},
           Case{Time(9, 30, 59), " 9:30:58am"},
       }) {
    DirEntry entry;
    DecodeFindData(FindBuffer(0x20, c.time, Date(2000, 1, 1), 0, "A"), entry);
    EXPECT_EQ(entry.time, c.text) << c.text;
  }
}

TEST(DecodeFindData, DatesIncludingYearsPast2043) {
  struct Case {
    uint16_t date;
    const char* text;
  };
  for (const Case& c : {
           Case{Date(1991, 3, 7), " 3-07-1991"},
           Case{Date(2012, 12, 25), "12-25-2012"},
           Case{Date(2044, 1, 1), " 1-01-2044"},
           Case{Date(2107, 12, 31), "12-31-2107"},
           Case{Date(1980, 1, 1), " 1-01-1980"},
       }) {
    DirEntry entry;
    DecodeFindData(FindBuffer(0x20, 0, c.date, 0, "A"), entry);
    EXPECT_EQ(entry.date, c.text) << c.text;
  }
}

TEST(DecodeFindData, NameSizeAndAttribute) {
  struct Case {
    std::string name;
    uint32_t size;
    uint8_t attribute;
    std::string padded;
  };
  // Names are filled up with blanks to 12 characters, the longest 8.3 name with its dot; the first
  // size is the largest that the signed size field can hold.
  for (const Case& c : {
           Case{"ABCDEFGH.ABC", 0x7FFFFFFF, 0x21, "ABCDEFGH.ABC"},
           Case{"A.B", 512, 0x00, "A.B         "},
           Case{"..", 0, 0x10, "..          "},
       }) {
    DirEntry entry;
    DecodeFindData(FindBuffer(c.attribute, 0, 0, c.size, c.name), entry);
    EXPECT_EQ(entry.name, c.padded);
    EXPECT_EQ(entry.size, static_cast<int32_t>(c.size)) << c.name;
    EXPECT_EQ(entry.attribute, c.attribute) << c.name;
  }
}

class ScanTest : public ::testing::Test {
 protected:
  // The DOS calls made since the last clear, as their function numbers.
  std::vector<uint8_t> Functions() const {
    std::vector<uint8_t> functions;
    for (const auto& call : pc.host.interrupt_calls) functions.push_back(HighByte(call.in.ax));
    return functions;
  }
  std::vector<std::string> Names(const FileTable& table, int16_t count) const {
    std::vector<std::string> names;
    for (int16_t row = 1; row <= count; ++row) names.push_back(table[row][kFileTableName]);
    return names;
  }

  TempDir scratch;
  // Declared after scratch, whose path it needs when it is built.
  TestPc pc{{.working_dir = scratch.path()}};
};

TEST_F(ScanTest, TheArchiveOrNoAttributeFilter) {
  scratch.dir("mail");
  ASSERT_TRUE(SetDosAttrib(scratch.file("mail/none.qwk"), "0x00"));
  scratch.file("mail/archive.qwk", "12345");
  MakeReadOnly(scratch.file("mail/roarch.qwk"));
  const auto read_only = scratch.file("mail/readonly.qwk");
  ASSERT_TRUE(SetDosAttrib(read_only, "0x00"));
  // The archive bit was cleared just before, so this file is read-only and nothing else, while
  // ROARCH.QWK keeps the archive bit that a new file starts with.
  MakeReadOnly(read_only);
  scratch.dir("mail/sub.qwk");

  std::string spec = "MAIL\\*.*";
  FileTable table(256);
  int16_t count = -1;
  // A keeps entries with the archive bit and N those with no attribute at all. READONLY.QWK,
  // SUB.QWK and the two dot entries have neither and are left out.
  ScanDirectory(spec, table, "AN", count);
  ASSERT_EQ(count, 3);
  // Date and time depend on when the test runs, so the row is compared with its own two texts and
  // their lengths are checked below.
  EXPECT_EQ(table[1], (FileTableRow{"ARCHIVE.QWK ", table[1][1], table[1][2], " 5", "_____A"}));
  EXPECT_EQ(table[2], (FileTableRow{"NONE.QWK    ", table[2][1], table[2][2], " 0", "______"}));
  EXPECT_EQ(table[3], (FileTableRow{"ROARCH.QWK  ", table[3][1], table[3][2], " 0", "R____A"}));
  EXPECT_EQ(table[1][kFileTableDate].size(), 10u);
  EXPECT_EQ(table[1][kFileTableTime].size(), 10u);
  EXPECT_EQ(table[0], FileTableRow{}) << "row 0 is never written";
  EXPECT_EQ(table[4], FileTableRow{});

  // The filter letters alone decide what is kept.
  struct Case {
    const char* filter;
    int16_t count;
  };
  // The directory lists seven entries, including the two dot entries. R finds ROARCH and READONLY;
  // D finds SUB.QWK and the dot entries; N+D adds NONE to those three, the plus sign counting for
  // nothing; RHSVDA finds all but NONE. Lower-case letters select nothing.
  for (const Case& c : {Case{"", 0}, Case{"an", 0}, Case{"R", 2}, Case{"D", 3}, Case{"N+D", 4},
                        Case{"RHSVDA", 6}}) {
    FileTable other(256);
    ScanDirectory(spec, other, c.filter, count);
    EXPECT_EQ(count, c.count) << c.filter;
  }
}

TEST_F(ScanTest, AnEmptySpecificationBecomesTheCurrentDirectory) {
  scratch.file("mail.qwk");
  std::string current;
  GetCurrentDir(current);
  std::string spec;
  FileTable table(256);
  int16_t count = 0;
  ScanDirectory(spec, table, "A", count);
  EXPECT_EQ(spec, current + "\\*.*");
  EXPECT_EQ(count, 1);

  int16_t ok = 0;
  ChangeDir("C:\\", ok);
  ASSERT_EQ(ok, 1);
  spec.clear();
  // The empty filter keeps no entry, so the host root's contents do not matter; the specification
  // is filled in all the same.
  ScanDirectory(spec, table, "", count);
  EXPECT_EQ(spec, "C:\\*.*");
}

TEST_F(ScanTest, ASecondScanLeavesTheRowsAfterItsLastEntry) {
  scratch.file("a.qwk");
  scratch.file("b.qwk");
  FileTable table(6, FileTableRow{"old", "old", "old", "old", "old"});
  std::string spec = "*.QWK";
  int16_t count = 0;
  ScanDirectory(spec, table, "A", count);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(Names(table, count), (std::vector<std::string>{"A.QWK       ", "B.QWK       "}));
  EXPECT_EQ(table[0][kFileTableName], "old");
  for (size_t row = 3; row < table.size(); ++row) EXPECT_EQ(table[row][kFileTableName], "old");
}

TEST_F(ScanTest, AFullTableStopsTheScan) {
  for (int i = 0; i < 300; ++i) scratch.file("p" + std::to_string(1000 + i) + ".qwk");
  struct Case {
    size_t rows;
    int16_t count;
  };
  // Row 0 takes no entry, so 256 rows hold 255 files, and a table of one row or none holds
  // nothing. The table must not grow to fit the 300 files.
  for (const Case& c : {Case{256, 255}, Case{4, 3}, Case{1, 0}, Case{0, 0}}) {
    FileTable table(c.rows);
    std::string spec = "*.QWK";
    int16_t count = -1;
    ScanDirectory(spec, table, "A", count);
    EXPECT_EQ(count, c.count) << c.rows << " rows";
    EXPECT_EQ(table.size(), c.rows);
    if (c.count > 0) {
      // Row 1 holds P1000, so row n holds P(999 + n): row 255 has P1254.QWK, padded with three
      // blanks to 12 characters.
      EXPECT_EQ(table[c.count][kFileTableName], "P" + std::to_string(999 + c.count) + ".QWK   ");
    }
  }
}

TEST_F(ScanTest, TheTransferAddressIsPutBackAfterEverySearchCall) {
  scratch.file("a.txt");
  scratch.file("b.txt");
  scratch.dir("sub");
  Registers set;
  // Function 1Ah sets the disk transfer address to DS:DX, here 2000h:1234h, a place the searches
  // do not use themselves, so a missed restore shows.
  set.ax = 0x1A00;
  set.ds = 0x2000;
  set.dx = 0x1234;
  CallInterruptEx(0x21, set, set);
  // Drops the call just made, so that the loop below sees the searches and their own calls alone.
  pc.host.clear_records();

  std::string buffer;
  int16_t result = -1;
  FindFirst("*.TXT", buffer, result, 0);
  EXPECT_EQ(result, 0);
  FindNext("", buffer, result, 0);
  EXPECT_EQ(result, 0);
  FindNext("", buffer, result, 0);
  EXPECT_EQ(result, 1);
  FindFirst("*.REP", buffer, result, 0);
  EXPECT_EQ(result, 1);
  std::string spec = "*.*";
  FileTable table(256);
  int16_t count = 0;
  ScanDirectory(spec, table, "AD", count);
  int16_t found = 0;
  PathExists("SUB", found);
  FileExists("*.TXT", found);

  const auto& calls = pc.host.interrupt_calls;
  size_t searches = 0;
  for (size_t i = 0; i < calls.size(); ++i) {
    const uint8_t function = HighByte(calls[i].in.ax);
    // 4Eh and 4Fh are find first and find next. Each must have the old address fetched (2Fh) and
    // the scratch buffer set (1Ah) right before it, and the old address set again right after it,
    // even when the search finds nothing.
    if (function != 0x4E && function != 0x4F) continue;
    ++searches;
    ASSERT_GE(i, 2u);
    ASSERT_LT(i + 1, calls.size());
    EXPECT_EQ(HighByte(calls[i - 2].in.ax), 0x2F);
    EXPECT_EQ(HighByte(calls[i - 1].in.ax), 0x1A);
    EXPECT_EQ(calls[i - 1].in.dx, kScratchFind);
    EXPECT_EQ(HighByte(calls[i + 1].in.ax), 0x1A);
    EXPECT_EQ(calls[i + 1].in.ds, 0x2000);
    EXPECT_EQ(calls[i + 1].in.dx, 0x1234);
  }
  // The four direct searches make 4; the scan makes 6, as it finds two files, SUB and the two dot
  // entries and then needs one more call to learn that nothing is left.
  EXPECT_GE(searches, 10u);
  Registers now;
  now.ax = 0x2F00;
  CallInterrupt(0x21, now, now);
  EXPECT_EQ(now.es, 0x2000);
  EXPECT_EQ(now.bx, 0x1234);
}

TEST_F(ScanTest, FindFirstHandsTheSpecificationOverUnchanged) {
  scratch.file("mail.qwk");
  std::string buffer = "short";
  int16_t result = -1;
  FindFirst("*.qwk", buffer, result, 0);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(pc.machine.memory().read_asciiz(kDataSegment, kScratchName), "*.qwk");
  // The buffer came in with 5 characters and is brought to full length, which FindNext insists on.
  ASSERT_EQ(buffer.size(), kFindBufferSize);
  EXPECT_EQ(buffer.substr(30, 9), std::string("MAIL.QWK\0", 9));

  FindFirst("*.rep", buffer, result, 0x3F);
  EXPECT_EQ(result, 1);
  // A failed search leaves blanks, not old data, and still the full length.
  EXPECT_EQ(buffer, std::string(kFindBufferSize, ' '));
}

TEST_F(ScanTest, FindNextRefusesABufferThatIsNot43BytesWithoutCallingDos) {
  for (const size_t length : {0, 1, 42, 44, 100}) {
    pc.host.clear_records();
    std::string buffer(length, ' ');
    int16_t result = -1;
    FindNext("*.*", buffer, result, 0x3F);
    // 2 tells a refused buffer from 1, the answer when no further entry is found.
    EXPECT_EQ(result, 2) << length;
    EXPECT_TRUE(Functions().empty()) << length;
    EXPECT_EQ(buffer.size(), length);
  }
}

}  // namespace
}  // namespace mopkit
