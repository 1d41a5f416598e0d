/*
 * Checks the calls that ask for and change drives, directories and files through DOS, and the
 * joining of a directory and a name. Each fixture case works in a scratch host directory that is
 * the current directory of an emulated PC. Results are checked on three sides: the value handed
 * back, the host directory afterwards, and the recorded interrupts, which tell a refusal by DOS
 * from one made before DOS was called. JoinPath needs no machine.
 */
#include "biosutil/dos_paths.h"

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
using test_support::TempDir;

class DosPathsTest : public ::testing::Test {
 protected:
  size_t CallsOf(uint8_t function) const {
    size_t calls = 0;
    for (const auto& call : pc.host.interrupt_calls) {
      // DOS functions are told apart by AH at interrupt 21h; the same number at another interrupt
      // would be a different call.
      if (call.vector == 0x21 && HighByte(call.in.ax) == function) ++calls;
    }
    return calls;
  }
  std::string NameDosSaw() const {
    // The scratch area still holds the name after the call, in the spelling that DOS was given.
    return pc.machine.memory().read_asciiz(kDataSegment, kScratchName, 256);
  }
  std::string CurrentDir() {
    // An empty argument asks for the current drive; a drive letter would ask for that drive.
    std::string path;
    GetCurrentDir(path);
    return path;
  }

  TempDir scratch;
  TestPc pc{{.working_dir = scratch.path()}};
};

TEST_F(DosPathsTest, CurrentDriveIsC) {
  std::string drive = "junk";
  GetCurrentDrive(drive);
  EXPECT_EQ(drive, "C:");
}

TEST_F(DosPathsTest, CurrentDirectoryOfADrive) {
  const std::string current = CurrentDir();
  ASSERT_TRUE(current.starts_with("C:\\") && current.size() > 3) << current;
  EXPECT_FALSE(current.ends_with("\\"));
  struct Case {
    const char* argument;
    std::string path;
  };
  // The first character alone picks the drive, in either case, and whatever follows is ignored. A
  // drive that does not exist gives an empty path.
  for (const Case& c : {
           Case{"c", current},
           Case{"C:", current},
           Case{"c:\\ANY", current},
           Case{"a", ""},
           Case{"a:\\ANY", ""},
           Case{"Q", ""},
       }) {
    std::string path = c.argument;
    GetCurrentDir(path);
    EXPECT_EQ(path, c.path) << c.argument;
  }
  const auto& call = pc.host.interrupt_calls.back();
  EXPECT_EQ(call.in.ax, 0x4700);
  // Function 47h counts A: as 1, so Q, the 17th letter, is 17; 0 would mean the current drive.
  EXPECT_EQ(call.in.dx, 17) << "drive Q as DOS counts drives, DH 0";
  EXPECT_EQ(call.in.si, kScratchBuffer);

  int16_t ok = 0;
  ChangeDir("C:\\", ok);
  ASSERT_EQ(ok, 1);
  EXPECT_EQ(CurrentDir(), "C:\\");
}

TEST_F(DosPathsTest, ADriveTextThatIsNoLetterIsNoDrive) {
  // '@' would be drive 0, which DOS takes for the current drive.
  for (const char* argument : {"@", "1", "[:"}) {
    pc.host.clear_records();
    std::string path = argument;
    GetCurrentDir(path);
    EXPECT_EQ(path, "") << argument;
    EXPECT_EQ(CallsOf(0x47), 0u) << argument;
  }
}

TEST_F(DosPathsTest, DeleteFileHandsDosTheUpperCaseNameAndDeletesExactlyThatFile) {
  scratch.file("mail.qwk");
  // Both long names shorten to LONGNA, so DOS tells them apart by number: ~1 is the first file and
  // ~2 the second. Deleting ~2 first shows that the other file is left alone and keeps its alias.
  scratch.file("longname-a.qwk");
  scratch.file("longname-b.qwk");
  int16_t ok = 0;
  DeleteFile("mail.qwk", ok);
  EXPECT_EQ(ok, 1);
  EXPECT_EQ(NameDosSaw(), "MAIL.QWK");
  EXPECT_FALSE(scratch.exists("mail.qwk"));

  // A full path in lower case: the alias names its one file all the same.
  DeleteFile(CurrentDir() + "\\longna~2.qwk", ok);
  EXPECT_EQ(ok, 1);
  EXPECT_TRUE(scratch.exists("longname-a.qwk"));
  EXPECT_FALSE(scratch.exists("longname-b.qwk"));
  DeleteFile("LONGNA~1.QWK", ok);
  EXPECT_EQ(ok, 1);
  EXPECT_FALSE(scratch.exists("longname-a.qwk"));
}

TEST_F(DosPathsTest, TrailingBlanksAreHandedOverAndDosDropsThem) {
  scratch.file("a.b");
  int16_t ok = 0;
  // A name padded to 12 characters, as a file table holds it, can be passed on without trimming.
  DeleteFile("A.B         ", ok);
  EXPECT_EQ(NameDosSaw(), "A.B         ");
  EXPECT_EQ(ok, 1);
  EXPECT_FALSE(scratch.exists("a.b"));
}

TEST_F(DosPathsTest, DeleteFileRefusals) {
  scratch.file("keep.qwk");
  MakeReadOnly(scratch.file("readonly.qwk"));
  scratch.dir("packets.qwk");
  struct Case {
    const char* what;
    std::string name;
    size_t dos_calls;
  };
  // The count tells who refuses: 0 means that DOS was never asked, 1 that DOS itself said no. The
  // name with a NUL must not reach DOS, which would stop reading at the NUL and delete KEEP.QWK, a
  // file that exists here.
  for (const Case& c : {
           Case{"an empty name", "", 0},
           Case{"a missing file", "MISSING.QWK", 1},
           Case{"a read-only file", "READONLY.QWK", 1},
           Case{"a directory", "PACKETS.QWK", 1},
           Case{"a wildcard", "*.QWK", 1},
           Case{"a name with a NUL inside", std::string("KEEP.QWK\0X", 10), 0},
           Case{"a name longer than DOS can be handed", std::string(300, 'A'), 0},
       }) {
    pc.host.clear_records();
    int16_t ok = 1;
    DeleteFile(c.name, ok);
    EXPECT_EQ(ok, 0) << c.what;
    EXPECT_EQ(CallsOf(0x41), c.dos_calls) << c.what;
  }
  // KEEP.QWK also proves that the wildcard deleted nothing.
  for (const char* name : {"keep.qwk", "readonly.qwk", "packets.qwk"}) {
    EXPECT_TRUE(scratch.exists(name)) << name;
  }
}

TEST_F(DosPathsTest, MakeChangeAndRemoveDirectories) {
  const std::string start = CurrentDir();
  int16_t ok = 0;
  MakeDir("inbox", ok);
  EXPECT_EQ(ok, 1);
  EXPECT_TRUE(scratch.exists("INBOX"));
  MakeDir("INBOX", ok);
  EXPECT_EQ(ok, 0);

  // The steps build on each other: INBOX is first made current, then left again, then given a
  // file, and each time RemoveDir meets a different reason to refuse.
  ChangeDir("inbox", ok);
  EXPECT_EQ(ok, 1);
  EXPECT_EQ(CurrentDir(), start + "\\INBOX");
  RemoveDir(start + "\\INBOX", ok);
  EXPECT_EQ(ok, 0) << "the current directory";
  ChangeDir("..", ok);
  EXPECT_EQ(CurrentDir(), start);

  scratch.file("INBOX/mail.qwk");
  RemoveDir("INBOX", ok);
  EXPECT_EQ(ok, 0) << "still holds a file";
  EXPECT_TRUE(scratch.exists("INBOX/mail.qwk"));
  std::filesystem::remove(scratch / "INBOX/mail.qwk");
  RemoveDir("INBOX", ok);
  EXPECT_EQ(ok, 1);
  EXPECT_FALSE(scratch.exists("INBOX"));

  // The three functions share one signature, so a table of pointers covers the empty name; ok
  // starts at 1 so that the 0 has to be written.
  for (auto* operation : {&MakeDir, &RemoveDir, &ChangeDir}) {
    pc.host.clear_records();
    ok = 1;
    operation("", ok);
    EXPECT_EQ(ok, 0);
    EXPECT_TRUE(pc.host.interrupt_calls.empty());
  }
  ChangeDir("MISSING", ok);
  EXPECT_EQ(ok, 0);
}

TEST(JoinPath, AddsABackslashExceptAfterOne) {
  struct Case {
    std::string dir, name, path;
  };
  const Case cases[] = {
      {"C:\\MAIL", "*.QWK", "C:\\MAIL\\*.QWK"},
      {"C:\\", "*.QWK", "C:\\*.QWK"},
      {"C:\\", "FOO.QWK     ", "C:\\FOO.QWK     "},
      {"", "*.REP", "\\*.REP"},
  };
  // An empty directory also gets the backslash, which makes the result a path from the root;
  // blanks behind a name are kept.
  for (const Case& c : cases) EXPECT_EQ(JoinPath(c.dir, c.name), c.path) << c.dir;
}

}  // namespace
}  // namespace mopkit
