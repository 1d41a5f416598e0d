/*
 * Checks HasCaseTwin, which tells whether a directory holds another entry whose name differs from
 * a given one only in letter case. Each case fills a fresh directory, opens it as a HeldDirectory
 * and compares the three-way answer. The host file system must be case-sensitive, or pairs such as
 * work and WORK could not exist side by side.
 */
#include "platform/dos/host_directory.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/platform/dos/kernel_fixture.h"
#include "tests/support/temp_dir.h"

namespace mopkit::dos {
namespace {

using test_support::TempDir;

TEST(CaseTwins, FoundByLookingUpEveryCaseVariant) {
  // What the directory holds, as MakeEntries makes it.
  struct Case {
    const char* what;
    std::vector<std::string> held;
    const char* name;
    // Empty means no answer: twelve letters are refused even though the entry exists, while the
    // eleven of abcdefgh.ijk, 2048 spellings, are still searched.
    std::optional<bool> twin;
  };
  for (const Case& c : {
           Case{"alone", {"work/", "other"}, "work", false},
           Case{"not there itself, nor any twin", {"other"}, "work", false},
           Case{"a twin in upper case", {"work/", "WORK"}, "work", true},
           Case{"a twin in one letter", {"abcdefgh.ijk", "abcdefgh.ijK/"}, "abcdefgh.ijk", true},
           Case{"a twin, the name itself not there", {"Work"}, "work", true},
           Case{"a dangling link", {"work/", "WORK>nowhere"}, "work", true},
           Case{"no letters to vary", {"2024/", "2O24"}, "2024", false},
           Case{"digits and marks kept", {"a~1/", "A~2"}, "a~1", false},
           Case{"more letters than an 8.3 name has",
                {"abcdefghijkl/"},
                "abcdefghijkl",
                std::nullopt},
       }) {
    TempDir scratch;
    test_support::MakeEntries(scratch, c.held);
    const auto directory = HeldDirectory::Open(scratch.path());
    ASSERT_NE(directory, nullptr);
    EXPECT_EQ(HasCaseTwin(*directory, c.name), c.twin) << c.what;
  }
}

}  // namespace
}  // namespace mopkit::dos
