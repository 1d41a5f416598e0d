/*
 * Checks both directions of the mapping between DOS attribute bytes and host files, and the
 * packing of host times into DOS words. Host mode bits and a stored value are prepared and read
 * back through get_attributes; then set_attributes writes, and the test looks at the mode, the
 * stored value and the next reading. The read-only bit is taken from the mode and the other bits
 * from the stored value, so both places have to stay in step.
 */
#include "platform/dos/dos_attributes.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <initializer_list>
#include <optional>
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
using namespace std::string_view_literals;
using test_support::KernelTest;
using test_support::MakeReadOnly;
using test_support::SetDosAttrib;

TEST_F(KernelTest, AttributesFromModeBitsAndTheStoredAttribute) {
  struct Case {
    const char* what;
    const char* host;
    bool read_only;
    // A string_view made by the sv literal keeps the zero byte inside "0x2\0\1\2"; a plain C
    // string would end there and the bytes after the number would never be stored.
    std::optional<std::string_view> stored;
    // Read-only follows the mode whatever is stored: 0x20 stored on a write-protected file reads
    // as 0x21, and 0x21 stored on a writable one reads as 0x20.
    uint8_t attributes;
  };
  const std::vector<Case> cases = {
      {"a plain file is archived", "plain.txt", false, std::nullopt, 0x20},
      {"read-only from the owner write bit", "ro.txt", true, std::nullopt, 0x21},
      {"a leading dot hides", ".hidden", false, std::nullopt, 0x22},
      {"stored hidden and system", "hs.txt", false, "0x06"sv, 0x06},
      {"stored nothing at all", "none.txt", false, "0x00"sv, 0x00},
      {"read-only comes from the mode, not the stored byte", "rs.txt", true, "0x20"sv, 0x21},
      {"a stored read-only bit does not make a file read-only", "sr.txt", false, "0x21"sv, 0x20},
      {"an unreadable stored value is ignored", "bad.txt", false, "zz"sv, 0x20},
      {"a newer server's record after the number", "new.txt", false, "0x2\0\1\2"sv, 0x02},
  };
  for (const Case& c : cases) {
    const auto path = scratch.file(c.host);
    // The value is stored while the file is still writable; the write permission goes only
    // afterwards.
    if (c.stored) {
      ASSERT_TRUE(SetDosAttrib(path, *c.stored));
    }
    if (c.read_only) MakeReadOnly(path);
  }
  for (const Case& c : cases) {
    // The leading dot cannot stand in a DOS name, so ".hidden" gets an alias; the other names fit
    // 8.3 and are just upper-cased.
    const std::string name = c.host[0] == '.' ? "HIDDEN~1" : UpperAscii(c.host);
    // No case expects 0xFF, so a call that succeeds without filling in the byte is noticed.
    uint8_t attributes = 0xFF;
    EXPECT_EQ(kernel.get_attributes(name, attributes), DosError::kNone) << c.what;
    EXPECT_EQ(attributes, c.attributes) << c.what;
  }
  scratch.dir("sub");
  uint8_t attributes = 0;
  EXPECT_EQ(kernel.get_attributes("SUB", attributes), DosError::kNone);
  EXPECT_EQ(attributes, 0x10);
  EXPECT_EQ(kernel.get_attributes("MISSING", attributes), DosError::kFileNotFound);
}

TEST_F(KernelTest, SetAttributesKeepsThemInTheModeAndTheStoredAttribute) {
  const auto path = scratch.file("file.txt");
  scratch.dir("sub");
  uint8_t attributes = 0;

  EXPECT_EQ(kernel.set_attributes("FILE.TXT", 0x03), DosError::kNone);
  EXPECT_EQ(kernel.get_attributes("FILE.TXT", attributes), DosError::kNone);
  EXPECT_EQ(attributes, 0x03);
  // The stored byte holds the read-only bit as well, although reading takes that bit from the
  // mode.
  EXPECT_EQ(ReadStoredAttributes(path), uint8_t{0x03});
  EXPECT_EQ(fs::status(path).permissions() & fs::perms::owner_write, fs::perms::none);

  // The file has no owner write bit at this point, so clearing read-only has to work on a
  // write-protected file and give the bit back.
  EXPECT_EQ(kernel.set_attributes("FILE.TXT", 0x20), DosError::kNone);
  EXPECT_EQ(kernel.get_attributes("FILE.TXT", attributes), DosError::kNone);
  EXPECT_EQ(attributes, 0x20);
  EXPECT_NE(fs::status(path).permissions() & fs::perms::owner_write, fs::perms::none);

  // A file can be given neither the directory bit 0x10 nor the volume label bit 0x08, nor 0x40.
  // The unary plus prints the value as a number, not as a character.
  for (const uint8_t refused : std::initializer_list<uint8_t>{0x10, 0x08, 0x40}) {
    EXPECT_EQ(kernel.set_attributes("FILE.TXT", refused), DosError::kAccessDenied) << +refused;
  }
  EXPECT_EQ(kernel.set_attributes("SUB", 0x02), DosError::kAccessDenied) << "a directory is one";
  // For a directory the byte must carry 0x10: 0x02 alone is refused, 0x12 hides it.
  EXPECT_EQ(kernel.set_attributes("SUB", 0x12), DosError::kNone);
  EXPECT_EQ(kernel.get_attributes("SUB", attributes), DosError::kNone);
  EXPECT_EQ(attributes, 0x12);
  EXPECT_EQ(kernel.set_attributes("*.TXT", 0x20), DosError::kFileNotFound);
}

TEST(DosTime, LocalTimeInPackedWordsHeldToTheYearsDosCanShow) {
  struct Case {
    const char* what;
    int year, month, day, hour, minute, second;
    // The time word comes first, then the date. Seconds are halved and years count from 1980, so 2
    // seconds pack as 1 and 1991 as 11. Times out of range become the first or last moment the
    // words can hold.
    DosDateTime packed;
  };
  for (const Case& c : {
           Case{"an afternoon",
                1991,
                3,
                7,
                13,
                7,
                2,
                {(13 << 11) | (7 << 5) | 1, (11 << 9) | (3 << 5) | 7}},
           Case{"past 2043, the top bit of the date",
                2044,
                1,
                1,
                0,
                5,
                10,
                {(5 << 5) | 5, (64 << 9) | (1 << 5) | 1}},
           Case{"before 1980", 1975, 6, 1, 12, 0, 0, {0, (1 << 5) | 1}},
           Case{"after 2107",
                2110,
                1,
                1,
                12,
                0,
                0,
                {(23 << 11) | (59 << 5) | 29, (127 << 9) | (12 << 5) | 31}},
       }) {
    std::tm local{};
    local.tm_year = c.year - 1900;
    local.tm_mon = c.month - 1;
    local.tm_mday = c.day;
    local.tm_hour = c.hour;
    local.tm_min = c.minute;
    local.tm_sec = c.second;
    // With -1 the library works out daylight saving itself. Since mktime reads the fields as local
    // time, the expected words hold in whatever time zone the test runs.
    local.tm_isdst = -1;
    EXPECT_EQ(ToDosDateTime(std::mktime(&local)), c.packed) << c.what;
  }
}

}  // namespace
}  // namespace mopkit::dos
