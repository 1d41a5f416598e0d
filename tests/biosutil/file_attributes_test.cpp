/*
 * Checks how DOS attributes are turned into letters and back, and the two existence tests that
 * differ over hidden files. Files get their starting attributes on the host, through permissions,
 * a leading dot or a stored value, and are then addressed by their DOS names. Results are mostly
 * read back through GetAttributes, so the tests for setting rely on those for getting.
 */
#include "biosutil/file_attributes.h"

#include <gtest/gtest.h>

#include <string>

#include "biosutil/dos_call.h"
#include "platform/core/machine.h"
#include "platform/test_host/test_host.h"
#include "tests/support/host_files.h"
#include "tests/support/temp_dir.h"

namespace mopkit {
namespace {

using test_support::MakeReadOnly;
using test_support::SetDosAttrib;
using test_support::TempDir;

class FileAttributesTest : public ::testing::Test {
 protected:
  // Also checks that the flag agrees with the text. Empty letters can stand for failure because a
  // file without attributes still gives six underscores.
  std::string LettersOf(const std::string& name) {
    std::string letters = "junk";
    int16_t ok = -1;
    GetAttributes(name, letters, ok);
    EXPECT_EQ(ok, letters.empty() ? 0 : 1) << name;
    return letters;
  }

  TempDir scratch;
  TestPc pc{{.working_dir = scratch.path()}};
};

TEST_F(FileAttributesTest, GetAttributesAsLetters) {
  MakeReadOnly(scratch.file("readonly.txt"));
  scratch.file(".hidden");
  scratch.dir("sub");
  // 0x24 is system, 0x04, together with archive, 0x20.
  ASSERT_TRUE(SetDosAttrib(scratch.file("system.txt"), "0x24"));
  struct Case {
    const char* name;
    const char* letters;
  };
  // Each letter has a fixed place in the order R, H, S, V, D, A, and an underscore stands for a
  // clear bit. The host name with a leading dot shows up as hidden, under the alias HIDDEN~1.
  for (const Case& c : {
           Case{"READONLY.TXT", "R____A"},
           Case{"HIDDEN~1", "_H___A"},
           Case{"SUB", "____D_"},
           Case{"SYSTEM.TXT", "__S__A"},
           Case{"MISSING.TXT", ""},
           Case{"", ""},
       }) {
    EXPECT_EQ(LettersOf(c.name), c.letters) << c.name;
  }
  // Asked again after the loop, because the scratch area would otherwise hold a name from an
  // earlier case.
  LettersOf("readonly.txt");
  EXPECT_EQ(pc.machine.memory().read_asciiz(kDataSegment, kScratchName), "readonly.txt")
      << "the name goes to DOS as it is";
}

TEST_F(FileAttributesTest, SetAttributesFromLetters) {
  struct Case {
    const char* what;
    const char* stored;  // the file's attributes before
    const char* wanted;
    const char* letters;  // after
  };
  // Setting replaces the old attributes and does not add to them: 0x02 with RA loses hidden, and
  // 0x27, which is read-only, hidden, system and archive, is cleared by the empty text.
  for (const Case& c : {
           Case{"read-only and archived, no longer hidden", "0x02", "RA", "R____A"},
           Case{"the empty text clears them all", "0x27", "", "______"},
           Case{"letters anywhere in the text, each once", "0x00", "xSHx", "_HS___"},
           Case{"V and D add nothing", "0x00", "VDA", "_____A"},
           Case{"lower case letters are no letters", "0x20", "rhsa", "______"},
       }) {
    ::chmod((scratch / "file.txt").c_str(), 0644);
    // The chmod comes first because the RA case leaves the file read-only. In the first round
    // there is no file yet, and its failure does not matter.
    const auto path = scratch.file("file.txt");
    ASSERT_TRUE(SetDosAttrib(path, c.stored));
    int16_t ok = 0;
    SetAttributes("FILE.TXT", c.wanted, ok);
    EXPECT_EQ(ok, 1) << c.what;
    EXPECT_EQ(LettersOf("FILE.TXT"), c.letters) << c.what;
  }
}

TEST_F(FileAttributesTest, SetAttributesRefusesDirectoriesAndMissingFiles) {
  scratch.dir("sub");
  for (const char* name : {"SUB", "MISSING.TXT", ""}) {
    int16_t ok = 1;
    SetAttributes(name, "H", ok);
    EXPECT_EQ(ok, 0) << name;
  }
  // The refused call must not have left H on the directory.
  EXPECT_EQ(LettersOf("SUB"), "____D_");
}

TEST_F(FileAttributesTest, ExistenceTests) {
  scratch.dir("sub");
  scratch.file("notes.txt");
  scratch.file(".hidden.txt");
  struct Case {
    const char* name;
    int16_t path_exists;
    int16_t file_exists;
  };
  // PathExists passes over hidden files and FileExists finds them; both accept directories and
  // wildcards. H*.TXT matches only the hidden file, so the answers differ, while *.TXT also
  // matches NOTES.TXT.
  for (const Case& c : {
           Case{"SUB", 1, 1},
           Case{"NOTES.TXT", 1, 1},
           Case{"HIDDEN~1.TXT", 0, 1},
           Case{"*.TXT", 1, 1},
           Case{"H*.TXT", 0, 1},
           Case{"MISSING.TXT", 0, 0},
           Case{"MISSING\\NOTES.TXT", 0, 0},
       }) {
    int16_t found = -1;
    PathExists(c.name, found);
    EXPECT_EQ(found, c.path_exists) << "PathExists " << c.name;
    FileExists(c.name, found);
    EXPECT_EQ(found, c.file_exists) << "FileExists " << c.name;
  }
  pc.host.clear_records();
  int16_t found = -1;
  PathExists("", found);
  EXPECT_EQ(found, 0);
  FileExists("", found);
  EXPECT_EQ(found, 0);
  // An empty name is answered with 0 by both tests without asking DOS.
  EXPECT_TRUE(pc.host.interrupt_calls.empty());
}

}  // namespace
}  // namespace mopkit
