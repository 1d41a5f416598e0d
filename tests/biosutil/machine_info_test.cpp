/*
 * Checks what the program learns about its PC: drives and disk space, the verify flag, the DOS
 * version, the equipment word, memory, video state and printer, and also the screen print. Many
 * cases replace a DOS or BIOS function of an emulated machine with a fake that returns chosen
 * registers, so that values the emulated PC would not give can be decoded too. Others ask the
 * plain machine. Output variables usually start at a value that is not the expected answer, so
 * that a missing write, or one that should not happen, shows up.
 */
#include "biosutil/machine_info.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>

#include "biosutil/dos_paths.h"
#include "platform/core/machine.h"
#include "platform/hardware.h"
#include "platform/test_host/test_host.h"
#include "tests/support/host_files.h"
#include "tests/support/temp_dir.h"

namespace mopkit {
namespace {

namespace fs = std::filesystem;
using test_support::TempDir;

// A DOS with the given drive letters for the selection routines: 0Eh makes an
// existing drive current, 19h reports it.
struct FakeDrives {
  // The handlers keep a pointer to this object, so it must stay where it is and live as long as
  // the machine may call them.
  FakeDrives(Machine& machine, std::string drive_letters, char current_drive)
      : letters(std::move(drive_letters)), current(current_drive) {
    machine.set_function_handler(0x21, 0x0E, [this](Registers& cpu) {
      // DL counts drives from 0 here, A: being 0, unlike the functions that take a drive number
      // with A: as 1.
      const char letter = static_cast<char>('A' + LowByte(cpu.dx));
      if (this->letters.find(letter) != std::string::npos) this->current = letter;
      // AL is the number of drive letters and is the same whether or not the drive exists. A
      // caller learns that a selection failed by asking function 19h which drive is current.
      SetLowByte(cpu.ax, 26);
    });
    machine.set_function_handler(0x21, 0x19, [this](Registers& cpu) {
      SetLowByte(cpu.ax, static_cast<uint8_t>(this->current - 'A'));
    });
  }
  std::string letters;
  char current;
};

// Answers one DOS or BIOS function with fixed registers and remembers what it got.
struct FakeFunction {
  FakeFunction(Machine& machine, uint8_t vector, uint8_t function, Registers answer_with)
      : answer(answer_with) {
    machine.set_function_handler(vector, function, [this](Registers& cpu) {
      // Copied before the answer goes in, since cpu carries both the request and the reply. A
      // later call replaces it, so a test sees the registers of the last call.
      received = cpu;
      cpu.ax = this->answer.ax;
      cpu.bx = this->answer.bx;
      cpu.cx = this->answer.cx;
      cpu.dx = this->answer.dx;
      cpu.ds = this->answer.ds;
    });
  }
  Registers answer;
  Registers received;
};

size_t DosCalls(const TestPc& pc) {
  size_t calls = 0;
  // The comparison adds 1 for a DOS call and 0 for another interrupt.
  for (const InterruptRecord& record : pc.host.interrupt_calls) calls += record.vector == 0x21;
  return calls;
}

TEST(SetDrive, SelectsAnExistingDriveByItsFirstCharacter) {
  struct Case {
    const char* name;
    std::string drive;
    int16_t ok;
    char current_after;
  };
  // The fake starts on B:, so a refused selection shows as B still being current. The byte above
  // 7Fh is negative where char is signed and must not pass for a letter.
  const Case cases[] = {
      {"existing letter", "C", 1, 'C'},   {"lower case", "a", 1, 'A'},
      {"letter and colon", "c:", 1, 'C'}, {"missing drive", "D", 0, 'B'},
      {"not a letter", "1", 0, 'B'},      {"byte above 7Fh", "\x82", 0, 'B'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestPc pc;
    FakeDrives drives(pc.machine, "ABC", 'B');
    int16_t ok = 9;
    SetDrive(c.drive, ok);
    EXPECT_EQ(ok, c.ok);
    EXPECT_EQ(drives.current, c.current_after);
  }
}

TEST(SetDrive, EmptyTextGivesZeroWithoutCallingDos) {
  TestPc pc;
  int16_t ok = 9;
  SetDrive("", ok);
  EXPECT_EQ(ok, 0);
  EXPECT_EQ(DosCalls(pc), 0u);
}

TEST(DriveExists, AnswersWithoutMovingTheCurrentDrive) {
  struct Case {
    const char* name;
    std::string drive;
    int16_t exists;
  };
  const Case cases[] = {
      {"another existing drive", "C", 1},
      {"lower case", "b", 1},
      {"missing drive", "D:", 0},
      {"empty text", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestPc pc;
    // The fake offers no way to test a drive but to select it and ask which one is current, so the
    // starting drive has to be selected again afterwards.
    FakeDrives drives(pc.machine, "ABC", 'A');
    int16_t exists = 9;
    DriveExists(c.drive, exists);
    EXPECT_EQ(exists, c.exists);
    EXPECT_EQ(drives.current, 'A');
  }
}

TEST(DriveExists, OnlyDriveCExistsOnTheEmulatedPc) {
  TestPc pc;
  for (const char* drive : {"A", "B", "c", "C:\\MAIL", "D", "Z"}) {
    SCOPED_TRACE(drive);
    int16_t exists = 9;
    DriveExists(drive, exists);
    // Again the first character decides, so C:\MAIL counts as drive C.
    EXPECT_EQ(exists, drive[0] == 'c' || drive[0] == 'C' ? 1 : 0);
    std::string current;
    GetCurrentDrive(current);
    EXPECT_EQ(current, "C:");
  }
}

TEST(DriveList, AppendsTheExistingDrivesInOrder) {
  struct Case {
    const char* name;
    std::string letters;
    std::string before, after;
  };
  // Letters come out in alphabetical order however the fake lists them: ZCD gives CDZ. What the
  // list held before stays in front, and a second call would therefore add the letters again.
  const Case cases[] = {
      {"empty list", "ABC", "", "ABC"},
      {"list is appended to", "ABC", "X", "XABC"},
      {"gaps", "ZCD", "", "CDZ"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestPc pc;
    FakeDrives drives(pc.machine, c.letters, 'C');
    std::string list = c.before;
    DriveList(list);
    EXPECT_EQ(list, c.after);
    EXPECT_EQ(drives.current, 'C');
  }
  // Without the fake, the emulated PC has drive C alone.
  TestPc pc;
  std::string list;
  DriveList(list);
  EXPECT_EQ(list, "C");
}

TEST(DriveType, FixedDiskForDriveCAndCurrentDriveWrittenBack) {
  TestPc pc;
  for (const char* given : {"", "c", "C:\\"}) {
    SCOPED_TRACE(given);
    std::string drive = given;
    std::string description;
    int16_t code = -1;
    DriveType(drive, description, code);
    // An empty argument means the current drive and is replaced by its name; a given text comes
    // back as it was.
    EXPECT_EQ(drive, given[0] == '\0' ? "C:" : given);
    EXPECT_EQ(description, "Fixed Disk Drive.");
    EXPECT_EQ(code, 1);
  }
}

TEST(DriveType, RejectedDriveLeavesDescriptionAndCode) {
  TestPc pc;
  std::string drive = "A:";
  std::string description = "before";
  int16_t code = 42;
  DriveType(drive, description, code);
  // A drive that DOS rejects has no media byte to look up, so both outputs keep what the caller
  // put there. A caller who needs to notice this must set them first.
  EXPECT_EQ(description, "before");
  EXPECT_EQ(code, 42);
}

TEST(DriveType, MediaTable) {
  struct Case {
    uint8_t media;
    std::string description;
    int16_t code;
  };
  const Case cases[] = {
      {0xF0, "3.5 inch DS/HD, or Other.", 0},
      {0xF8, "Fixed Disk Drive.", 1},
      {0xF9, "5.25 inch DS/HD, or 3.5 inch DS/DD.", 2},
      {0xFC, "5.25 inch SS/DD.", 3},
      {0xFD, "5.25 inch DS/DD.", 4},
      {0xFE, "5.25 inch SS/DD, 8 Sector.", 5},
      {0xFF, "5.25 inch DS/DD, 8 Sector.", 6},
      {0xFA, "untouched", 42},  // not in the table
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.media);
    TestPc pc;
    // The media byte lies wherever DOS's DS:BX says.
    FakeFunction dos(pc.machine, 0x21, 0x1C, {.ax = 0x1C02, .bx = 0x0123, .ds = 0x2345});
    // The fake returns 2345h:0123h as the address, so the byte has to be read through the segment
    // that DOS returned and not through the program's own data segment.
    PokeByte(0x2345, 0x0123, c.media);
    std::string drive = "b";
    std::string description = "untouched";
    int16_t code = 42;
    DriveType(drive, description, code);
    EXPECT_EQ(dos.received.dx, 2);  // A: = 1
    EXPECT_EQ(description, c.description);
    EXPECT_EQ(code, c.code);
  }
}

TEST(DiskSpace, BytesFromTheUnsignedDosFigures) {
  struct Case {
    const char* name;
    Registers dos;  // AX sectors per cluster, BX free, CX bytes per sector, DX total
    int32_t total, free, used;
  };
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  // Bytes are sectors per cluster times bytes per sector times clusters: 4 * 512 * 40,000 =
  // 81,920,000. The cluster figures are unsigned, so 65,535 must not turn into -1; with 32,768
  // bytes per cluster it gives 2,147,450,880, just below the 32-bit limit. The last case would
  // need 65,536 * 65,535 bytes; its total stops at the limit, and the used figure is taken from
  // that reduced total. AX = FFFFh is DOS's answer for an invalid drive, and the other registers
  // are then ignored.
  const Case cases[] = {
      {"40,000 clusters",
       {.ax = 4, .bx = 10000, .cx = 512, .dx = 40000},
       81'920'000,
       20'480'000,
       61'440'000},
      {"free clusters above 32,767",
       {.ax = 64, .bx = 65535, .cx = 512, .dx = 65535},
       2'147'450'880,
       2'147'450'880,
       0},
      {"rejected drive", {.ax = 0xFFFF, .bx = 7, .cx = 7, .dx = 7}, 0, 0, 0},
      {"beyond 32 bits saturates",
       {.ax = 128, .bx = 1, .cx = 512, .dx = 65535},
       kMax,
       65536,
       kMax - 65536},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestPc pc;
    FakeFunction dos(pc.machine, 0x21, 0x36, c.dos);
    std::string drive = "A";
    int32_t total = -1, free = -1, used = -1;
    DiskSpace(drive, total, free, used);
    // Function 36h takes A: as 1, since 0 would mean the current drive.
    EXPECT_EQ(dos.received.dx, 1);
    EXPECT_EQ(total, c.total);
    EXPECT_EQ(free, c.free);
    EXPECT_EQ(used, c.used);
  }
}

TEST(DriveNumbers, ATextThatIsNoLetterNamesNoDrive) {
  // '@' is drive 0 counting from A: = 1, which DOS would take for the current drive.
  for (const char* given : {"@", "@:", "["}) {
    SCOPED_TRACE(given);
    TestPc pc;
    std::string drive = given;
    std::string description = "before";
    int16_t code = 42;
    DriveType(drive, description, code);
    EXPECT_EQ(description, "before");
    EXPECT_EQ(code, 42);

    int16_t total_clusters = 0, sectors = 0, bytes = 0, free_clusters = 0;
    DiskAllocation(drive, total_clusters, sectors, bytes, free_clusters);
    // DiskAllocation reports a drive it cannot name as -1 sectors per cluster, the same bit
    // pattern as DOS's FFFFh, while DiskSpace reports zeros.
    EXPECT_EQ(sectors, -1);
    int32_t total = -1, free = -1, used = -1;
    DiskSpace(drive, total, free, used);
    EXPECT_EQ(total, 0);
    EXPECT_EQ(free, 0);
    EXPECT_EQ(used, 0);
    // The text is replaced when it is empty, not when it is wrong.
    EXPECT_EQ(drive, given);
  }
}

TEST(DiskAllocation, FiguresInArgumentOrderAsBitPatterns) {
  TestPc pc;
  FakeFunction dos(pc.machine, 0x21, 0x36, {.ax = 8, .bx = 50000, .cx = 512, .dx = 60000});
  std::string drive;
  int16_t total = 0, sectors = 0, bytes = 0, free = 0;
  // The figures come back as total, sectors, bytes, free, which is not the order of the registers.
  DiskAllocation(drive, total, sectors, bytes, free);
  EXPECT_EQ(drive, "C:");
  EXPECT_EQ(dos.received.dx, 3);
  // 60,000 does not fit a signed 16-bit variable and arrives as -5,536; the cast back to unsigned
  // recovers it. The free count of 50,000 arrives as -15,536 in the same way.
  EXPECT_EQ(static_cast<uint16_t>(total), 60000);
  EXPECT_EQ(sectors, 8);
  EXPECT_EQ(bytes, 512);
  EXPECT_EQ(static_cast<uint16_t>(free), 50000);
}

TEST(DiskSpace, DriveCOfTheEmulatedPc) {
  TestPc pc;
  std::string drive;
  int32_t total = 0, free = 0, used = 0;
  DiskSpace(drive, total, free, used);
  EXPECT_EQ(drive, "C:");
  EXPECT_GT(total, 0);
  // The size of the host's disk is not known here, so the test checks how the figures relate and
  // not what they are.
  EXPECT_GE(total, free);
  EXPECT_EQ(used, total - free);

  drive = "d";
  DiskSpace(drive, total, free, used);
  EXPECT_EQ(total, 0);
  EXPECT_EQ(free, 0);
  EXPECT_EQ(used, 0);
}

TEST(Verify, OffAtStartOnOnlyForOne) {
  TestPc pc;
  int16_t verify = 9;
  GetVerify(verify);
  EXPECT_EQ(verify, 0);
  struct Step {
    int16_t on;
    int16_t verify;
  };
  // Each value that should turn verify off follows a 1, so that the change can be seen. 257 has a
  // low byte of 1 and still means off: the whole number is compared, not the byte that goes to
  // DOS.
  for (const Step& step : {Step{1, 1}, Step{2, 0}, Step{1, 1}, Step{0, 0}, Step{1, 1}, Step{-1, 0},
                           Step{1, 1}, Step{257, 0}}) {
    SCOPED_TRACE(step.on);
    SetVerify(step.on);
    GetVerify(verify);
    EXPECT_EQ(verify, step.verify);
  }
}

TEST(DosVersion, MajorDotMinorInDecimal) {
  struct Case {
    const char* name;
    uint16_t ax;  // AL major, AH minor
    std::string version;
  };
  // 1E03h has 3 in AL and 1Eh = 30 in AH and gives 3.30. The minor number is written without
  // padding, so 0 becomes 5.0 and not 5.00, and both bytes are unsigned.
  const Case cases[] = {
      {"3.30", 0x1E03, "3.30"},
      {"5.0", 0x0005, "5.0"},
      {"two-digit major, minor below ten", 0x0A07, "7.10"},
      {"bytes above 127", 0xFFFF, "255.255"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestPc pc;
    FakeFunction dos(pc.machine, 0x21, 0x30, {.ax = c.ax});
    std::string version;
    DosVersion(version);
    EXPECT_EQ(version, c.version);
  }
  TestPc pc;
  std::string version;
  DosVersion(version);
  EXPECT_EQ(version, "5.0");
}

TEST(Equipment, DecodesTheEquipmentWord) {
  struct Case {
    const char* name;
    uint16_t word;
    int16_t printers, serial, game, coprocessor, diskettes, video_mode;
  };
  // 4621h has bit 14 set for one printer, bits 9 and 10 for three serial ports, bit 5 for video
  // mode 2 and bit 0 for diskettes. Bits 6 and 7 hold the number of drives less one, here 0, so
  // there is one drive. They count only when bit 0 is set, which is why 00C0h gives none and not
  // four.
  const Case cases[] = {
      {"4621h", 0x4621, 1, 3, 0, 0, 1, 2},
      {"every bit", 0xFFFF, 3, 7, 1, 1, 4, 3},
      {"no bit", 0x0000, 0, 0, 0, 0, 0, 0},
      {"drive count without the diskette bit", 0x00C0, 0, 0, 0, 0, 0, 0},
      {"emulated colour PC with a printer", 0x4022, 1, 0, 0, 1, 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestPc pc;
    // Written into the BIOS data area after the machine is built, so that it replaces the
    // machine's own equipment word.
    PokeWord(kBiosDataSegment, kBdaEquipment, c.word);
    int16_t printers = -1, serial = -1, game = -1, coprocessor = -1, diskettes = -1;
    Equipment(printers, serial, game, coprocessor, diskettes);
    EXPECT_EQ(printers, c.printers);
    EXPECT_EQ(serial, c.serial);
    EXPECT_EQ(game, c.game);
    EXPECT_EQ(coprocessor, c.coprocessor);
    EXPECT_EQ(diskettes, c.diskettes);
    int16_t mode = -1;
    InitialVideoMode(mode);
    EXPECT_EQ(mode, c.video_mode);
  }
}

TEST(MachineState, MemoryAndVideoOfTheEmulatedPc) {
  struct Case {
    const char* name;
    VideoAdapter adapter;
    int16_t mode;
  };
  // Mode 3 is the 80-column colour text mode and mode 7 the monochrome one, so the column count is
  // the same for both adapters.
  for (const Case& c : {Case{"colour", VideoAdapter::kColour, 3},
                        Case{"monochrome", VideoAdapter::kMonochrome, 7}}) {
    SCOPED_TRACE(c.name);
    TestPc pc({.adapter = c.adapter});
    int16_t kilobytes = 0;
    MemorySize(kilobytes);
    EXPECT_EQ(kilobytes, 640);
    int16_t mode = -1, columns = -1, page = -1;
    VideoState(mode, columns, page);
    EXPECT_EQ(mode, c.mode);
    EXPECT_EQ(columns, 80);
    EXPECT_EQ(page, 0);
  }
}

TEST(VideoState, BytesAreUnsigned) {
  TestPc pc;
  // AL is the mode, AH the columns and BH the page. Each byte is above 127, so sign extension
  // would show up as -1, -124 and -128 in place of 255, 132 and 128.
  FakeFunction bios(pc.machine, 0x10, 0x0F, {.ax = 0x84FF, .bx = 0x8000});
  int16_t mode = -1, columns = -1, page = -1;
  VideoState(mode, columns, page);
  EXPECT_EQ(mode, 255);
  EXPECT_EQ(columns, 132);
  EXPECT_EQ(page, 128);
}

TEST(PrinterStatus, TroubleBitsAndReadiness) {
  struct Case {
    const char* name;
    uint8_t bios_status;  // AH of int 17h
    int16_t status, ready;
  };
  // Three bits of AH count: 20h out of paper, 10h selected and 08h I/O error. The selected bit is
  // turned round so that a set bit always means trouble: 90h gives 0, and 80h, where the bit is
  // missing, gives 1000h. 28h has both other troubles and no selected bit, which makes 3800h. A
  // printer is ready when nothing remains.
  const Case cases[] = {
      {"ready", 0x90, 0x0000, 1},
      {"selected but out of paper", 0xB0, 0x2000, 0},
      {"off line", 0x80, 0x1000, 0},
      {"I/O error", 0x18, 0x0800, 0},
      {"every trouble", 0x28, 0x3800, 0},
      {"busy, acknowledge and time-out do not count", 0x51, 0x0000, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestPc pc;
    FakeFunction bios(pc.machine, 0x17, 0x02, {.ax = static_cast<uint16_t>(c.bios_status << 8)});
    int16_t status = -1, ready = -1;
    PrinterStatus(2, status);
    EXPECT_EQ(bios.received.dx, 1);  // printer 2 is port 1
    PrinterReady(2, ready);
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(ready, c.ready);
  }
}

TEST(Printer, OnlyAConfiguredLpt1IsReady) {
  struct Case {
    const char* name;
    bool configured;
    int16_t printer, status;
  };
  // A port with no printer answers 1000h, not selected, and so looks the same as a printer that is
  // off line.
  const Case cases[] = {
      {"LPT1 configured", true, 1, 0x0000},
      {"LPT2", true, 2, 0x1000},
      {"LPT1 not configured", false, 1, 0x1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MachineConfig config;
    if (c.configured) config.lpt1 = "lpt1.txt";
    TestPc pc(config);
    int16_t status = -1, ready = -1;
    PrinterStatus(c.printer, status);
    PrinterReady(c.printer, ready);
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(ready, c.status == 0 ? 1 : 0);
  }
}

void Poke(int row, int column, const std::string& text) {
  for (size_t i = 0; i < text.size(); ++i) {
    // Rows and columns count from 1, and a cell takes two bytes, character first: row 2, column 3
    // starts at (80 + 2) * 2 = 164. The attribute bytes in between are not touched.
    PokeByte(kColourVideoSegment, static_cast<uint16_t>(((row - 1) * 80 + column - 1 + i) * 2),
             static_cast<uint8_t>(text[i]));
  }
}

TEST(PrintScreen, WritesExactlyTheScreensText) {
  TempDir dir;
  const fs::path printer = dir.path() / "lpt1.txt";
  TestPc pc({.lpt1 = printer});
  Poke(2, 3, "\xC9\xCD\xCD\xCD\xCD\xBB");
  // The text is split because a hex escape takes in every hex digit that follows: in one piece,
  // the b and e of "ber" would become part of the escape.
  Poke(3, 3,
       "\xBA\x81"
       "ber\xBA");
  Poke(4, 3, "\xC8\xCD\xCD\xCD\xCD\xBC");
  Poke(25, 1, "end");

  PrintScreen();

  // Opened as binary so that the line ends are compared exactly as they were written.
  std::ifstream file(printer, std::ios::binary);
  const std::string printed{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  // The screen's code page 437 characters come out as UTF-8, blanks at the end of a row are
  // dropped, and each of the 25 rows gives one line: an empty one, three for the box, 20 empty
  // ones for rows 5 to 24, and the last.
  EXPECT_EQ(printed,
            "\n"
            "  ╔════╗\n"
            "  ║über║\n"
            "  ╚════╝\n" +
                std::string(20, '\n') + "end\n");
}

TEST(PrintScreen, WritesNothingWithoutAPrinter) {
  TempDir dir;
  // The working directory starts out empty, so a print file created there by mistake would be
  // noticed.
  TestPc pc({.working_dir = dir.path()});
  Poke(1, 1, "text");
  PrintScreen();
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

}  // namespace
}  // namespace mopkit
