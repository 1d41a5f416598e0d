/*
 * Makes DOS calls the way a program does: registers go into int 21h, and the tests judge the carry
 * flag, AX and the machine's memory afterwards. Names are written into the program's data segment
 * and passed as offsets, while search results come back in a transfer buffer whose address has to
 * be set first. Later tests also use the text file functions, counting break checks and feeding
 * keys to the test host. Each test has its own machine and directory, so state carries over
 * between the calls of one test but not between tests.
 */
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

#include "platform/core/machine.h"
#include "platform/core/pc_keys.h"
#include "platform/dos/host_text_file.h"
#include "platform/program/interrupts.h"
#include "platform/program/text_files.h"
#include "platform/test_host/test_host.h"
#include "tests/support/host_files.h"
#include "tests/support/temp_dir.h"

namespace mopkit {
namespace {

using test_support::TempDir;

// Both are offsets in kProgramDataSegment. They lie 0x100 apart, so a name of up to 255 characters
// plus its NUL stays clear of the transfer buffer.
constexpr uint16_t kName = 0x0400;
constexpr uint16_t kTransfer = 0x0500;

// int 21h on a machine whose working directory is a fresh temporary one.
class DosServicesTest : public ::testing::Test {
 protected:
  // The same Registers serves as input and output, so the caller sees what the interrupt left
  // behind. No segment is set here: DX and SI have to be offsets into kProgramDataSegment. A call
  // that needs its own DS uses CallInterruptEx.
  Registers Call(uint16_t ax, uint16_t cx = 0, uint16_t dx = 0, uint16_t si = 0) {
    Registers regs;
    regs.ax = ax;
    regs.cx = cx;
    regs.dx = dx;
    regs.si = si;
    CallInterrupt(0x21, regs, regs);
    return regs;
  }
  Registers CallWithName(uint16_t ax, std::string_view name, uint16_t cx = 0) {
    pc.machine.memory().write_asciiz(kProgramDataSegment, kName, name);
    return Call(ax, cx, kName);
  }
  // The found name starts 30 bytes into the buffer and takes at most 13: eight, a dot, three and
  // the NUL. This holds only while the transfer address is kTransfer.
  std::string TransferName() const {
    return pc.machine.memory().read_asciiz(kProgramDataSegment, kTransfer + 30, 13);
  }

  // Has to stay declared before pc, whose initializer reads its path. Members are destroyed in
  // reverse, so the machine goes before its directory does.
  TempDir scratch;
  TestPc pc{{.working_dir = scratch.path()}};
};

TEST_F(DosServicesTest, CurrentDriveAndDirectory) {
  scratch.dir("mail");
  EXPECT_EQ(LowByte(Call(0x1900).ax), 2) << "drive C:";
  ASSERT_FALSE(Carry(CallWithName(0x3B00, "MAIL")));
  // Function 47h counts drives from 1 with 0 for the current one, so 0 and 3 both mean C:.
  // Function 19h above counts from 0, which makes C: 2.
  for (const uint16_t drive : std::initializer_list<uint16_t>{0, 3}) {
    const Registers out = Call(0x4700, 0, drive, 0x0600);
    ASSERT_FALSE(Carry(out)) << drive;
    const std::string directory = pc.machine.memory().read_asciiz(kProgramDataSegment, 0x0600, 64);
    EXPECT_TRUE(directory.ends_with("\\MAIL")) << directory;
  }
  // Drive 1 is A:, which this machine lacks, hence error 0x0F, invalid drive.
  const Registers other = Call(0x4700, 0, 1, 0x0600);
  EXPECT_TRUE(Carry(other));
  EXPECT_EQ(other.ax, 0x0F);
}

TEST_F(DosServicesTest, PathFunctionsReportFailureInCarryAndAx) {
  scratch.file("mail.qwk");
  struct Case {
    const char* what;
    uint16_t ax;
    const char* path;
    bool carry;
    uint16_t error;
  };
  // The order matters, as each case works on the directory the earlier ones left: NEWDIR must
  // exist to be refused a second time, and must be left again before it can be removed.
  for (const Case& c : {
           Case{"delete a missing file", 0x4100, "NONE.QWK", true, 0x02},
           Case{"delete", 0x4100, "MAIL.QWK", false, 0},
           Case{"make a directory", 0x3900, "NEWDIR", false, 0},
           Case{"make it again", 0x3900, "NEWDIR", true, 0x05},
           Case{"change into it", 0x3B00, "NEWDIR", false, 0},
           Case{"remove the current directory", 0x3A00, ".", true, 0x10},
           Case{"change back", 0x3B00, "..", false, 0},
           Case{"remove it", 0x3A00, "NEWDIR", false, 0},
           Case{"change to a missing path", 0x3B00, "NONE", true, 0x03},
       }) {
    const Registers out = CallWithName(c.ax, c.path);
    EXPECT_EQ(Carry(out), c.carry) << c.what;
    // AX holds an error code only when carry is set, so the zeros in the successful cases are not
    // compared.
    if (c.carry) {
      EXPECT_EQ(out.ax, c.error) << c.what;
    }
  }
  EXPECT_FALSE(scratch.exists("mail.qwk"));
}

TEST_F(DosServicesTest, APathWithoutItsNulIsNoPath) {
  scratch.file("a");
  std::array<uint8_t, 300> unterminated;
  unterminated.fill('A');
  // Written as a raw block and passed through Call, because CallWithName would add the NUL that
  // has to be absent.
  pc.machine.memory().write_block(kProgramDataSegment, kName, unterminated);
  EXPECT_TRUE(Carry(Call(0x4100, 0, kName)));
  EXPECT_TRUE(scratch.exists("a"));
}

TEST_F(DosServicesTest, TheTransferAddressIsWhereTheProgramSetsIt) {
  const Registers initial = Call(0x2F00);
  // The default transfer area is at offset 0x80 of the program segment prefix, which lies 0x10
  // paragraphs, or 256 bytes, below the data segment.
  EXPECT_EQ(initial.es, kProgramDataSegment - 0x10);
  EXPECT_EQ(initial.bx, 0x0080);
  Registers set;
  set.ax = 0x1A00;
  set.ds = 0x2000;
  set.dx = 0x1234;
  CallInterruptEx(0x21, set, set);
  const Registers now = Call(0x2F00);
  EXPECT_EQ(now.es, 0x2000);
  EXPECT_EQ(now.bx, 0x1234);
}

TEST_F(DosServicesTest, FindDataInDosLayoutAtTheTransferAddress) {
  scratch.file("mail.qwk", std::string(300, 'x'));
  scratch.file("more.qwk");
  Call(0x1A00, 0, kTransfer);
  // Mask 0 still finds the file although its archive bit, 0x20, is set.
  const Registers first = CallWithName(0x4E00, "*.QWK", 0x00);
  ASSERT_FALSE(Carry(first));
  const Memory& memory = pc.machine.memory();
  EXPECT_EQ(memory.read8(kProgramDataSegment, kTransfer + 21), 0x20);
  // The size is 32 bits wide, low word first: 300 here and 0 in the word after it.
  EXPECT_EQ(memory.read16(kProgramDataSegment, kTransfer + 26), 300);
  EXPECT_EQ(memory.read16(kProgramDataSegment, kTransfer + 28), 0);
  EXPECT_EQ(TransferName(), "MAIL.QWK");
  EXPECT_EQ(memory.read8(kProgramDataSegment, kTransfer + 30 + 8), 0) << "NUL-terminated";

  // Find next needs nothing but the buffer: a copy elsewhere goes on too.
  std::array<uint8_t, 43> saved;
  // Taken after the first match and before the next, so the copy stands at MAIL.QWK. Continuing
  // from it gives MORE.QWK again, even though the original search has run out by then. The 43
  // bytes are the whole DOS find record, 30 before the name and 13 for it.
  memory.read_block(kProgramDataSegment, kTransfer, saved);
  ASSERT_FALSE(Carry(Call(0x4F00)));
  EXPECT_EQ(TransferName(), "MORE.QWK");
  const Registers end = Call(0x4F00);
  EXPECT_TRUE(Carry(end));
  EXPECT_EQ(end.ax, 0x12);
  pc.machine.memory().write_block(kProgramDataSegment, 0x0700, saved);
  Call(0x1A00, 0, 0x0700);
  ASSERT_FALSE(Carry(Call(0x4F00)));
  EXPECT_EQ(pc.machine.memory().read_asciiz(kProgramDataSegment, 0x0700 + 30, 13), "MORE.QWK");

  // A buffer that holds no search of ours ends at once.
  std::array<uint8_t, 43> blank;
  blank.fill(' ');
  pc.machine.memory().write_block(kProgramDataSegment, 0x0700, blank);
  EXPECT_TRUE(Carry(Call(0x4F00)));
  EXPECT_TRUE(Carry(CallWithName(0x4E00, "*.REP", 0x3F)));
}

TEST_F(DosServicesTest, FileAttributesThroughRegisters) {
  scratch.file("file.txt");
  const Registers got = CallWithName(0x4300, "FILE.TXT");
  ASSERT_FALSE(Carry(got));
  EXPECT_EQ(got.cx, 0x20);
  // 0x21 is archive (0x20) plus read-only (0x01). The later 0x0121 adds bit 8, which lies outside
  // the attribute byte.
  EXPECT_FALSE(Carry(CallWithName(0x4301, "FILE.TXT", 0x21)));
  EXPECT_EQ(CallWithName(0x4300, "FILE.TXT").cx, 0x21);
  EXPECT_TRUE(Carry(CallWithName(0x4301, "FILE.TXT", 0x0121))) << "no such attribute bits";
  const Registers unknown = CallWithName(0x4302, "FILE.TXT");
  EXPECT_TRUE(Carry(unknown));
  EXPECT_EQ(unknown.ax, 0x01);
  EXPECT_TRUE(Carry(CallWithName(0x4300, "NONE.TXT")));
}

TEST_F(DosServicesTest, TextFilesOpenThroughDosNames) {
  scratch.file("Long Notes.txt", "first\r\nsecond\n");
  const int number = FreeFileNumber();
  // The short name is the first six characters without the space, in upper case, then ~1. The
  // second line ends in a bare LF and must read like the CR LF one.
  OpenForReading("LONGNO~1.TXT", number);
  EXPECT_EQ(ReadLine(number), "first");
  EXPECT_EQ(ReadLine(number), "second");
  CloseFile(number);
  OpenForReading("Long Notes.txt", number);
  EXPECT_TRUE(AtEnd(number)) << "the host name is no DOS name";
  CloseFile(number);
}

// Long work checks for a break at short intervals: every read of a text
// file, every thousand entries of a directory listing.
TEST_F(DosServicesTest, TextFileReadsCheckForABreakBeforeEveryRead) {
  std::filesystem::resize_file(scratch.file("big.txt"), 1 << 20);  // one line, no end
  std::vector<int> checks_at_read;
  std::vector<size_t> asked;
  // Notes the number of checks made so far before passing the read on. The vectors are locals
  // captured by reference while pc outlives the test body, so the file has to be closed before the
  // body ends.
  pc.assembled.dos().read_file = [&](int descriptor, std::span<char> into) {
    checks_at_read.push_back(pc.host.break_checks);
    asked.push_back(into.size());
    return dos::ReadFromHost(descriptor, into);
  };
  const int number = FreeFileNumber();
  OpenForReading("BIG.TXT", number);
  // A line is cut at 255 characters and the rest of it is dropped, so a file without a line end is
  // used up by one ReadLine.
  EXPECT_EQ(ReadLine(number), std::string(255, '\0'));
  EXPECT_TRUE(AtEnd(number));
  CloseFile(number);
  ASSERT_GE(checks_at_read.size(), size_t{17});
  for (size_t read = 0; read < checks_at_read.size(); ++read) {
    SCOPED_TRACE(read);
    // The first read must already see one check and each later read exactly one more. Checking
    // after the read would show 0 at the first.
    EXPECT_EQ(checks_at_read[read], static_cast<int>(read) + 1);
    EXPECT_LE(asked[read], dos::kTextReadSize);
  }
}

TEST_F(DosServicesTest, DirectoryListingsCheckForABreak) {
  for (int file = 0; file < 2500; ++file) scratch.file("f" + std::to_string(file) + ".txt");
  Call(0x1A00, 0, kTransfer);
  const int before = pc.host.break_checks;
  EXPECT_FALSE(Carry(CallWithName(0x4E00, "*.TXT")));
  EXPECT_GE(pc.host.break_checks - before, 2) << "2,500 entries";

  // No file matches *.QWK, so the waiting Ctrl+C has to be noticed while entries are being passed
  // over, not when one is found.
  pc.host.type_ahead("\x03");
  EXPECT_THROW(CallWithName(0x4E00, "*.QWK"), ProgramEnded);
  EXPECT_TRUE(pc.host.broken);
}

TEST_F(DosServicesTest, KeysTypedDuringAReadWaitInOrderAndCtrlCEndsTheProgram) {
  scratch.file("text.txt", "one\r\ntwo\r\n");
  // One key is already queued and two are typed ahead. The read's break check must place the typed
  // ones behind "q".
  pc.host.queue_key("q");
  pc.host.type_ahead("a");
  pc.host.type_ahead(std::string(kKeyDown));
  const int number = FreeFileNumber();
  OpenForReading("TEXT.TXT", number);
  EXPECT_EQ(ReadLine(number), "one");
  CloseFile(number);
  EXPECT_EQ(pc.host.poll_key(), "q");
  EXPECT_EQ(pc.host.poll_key(), "a");
  EXPECT_EQ(pc.host.poll_key(), std::string(kKeyDown));

  pc.host.type_ahead("b");
  pc.host.type_ahead("\x03");
  pc.host.type_ahead("c");
  OpenForReading("TEXT.TXT", number);
  // The break surfaces at AtEnd, which has to read, and not at opening. The file is still open
  // after the throw, so it is closed below.
  EXPECT_THROW(AtEnd(number), ProgramEnded);
  EXPECT_TRUE(pc.host.broken);
  EXPECT_EQ(pc.host.poll_key(), "b") << "what came before the Ctrl+C is kept";
  // An empty string means no key is waiting: the "c" typed after Ctrl+C is gone.
  EXPECT_EQ(pc.host.poll_key(), "");
  CloseFile(number);
}

}  // namespace
}  // namespace mopkit
