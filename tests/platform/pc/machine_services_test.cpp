/*
 * Calls the DOS and BIOS services of the emulated PC the way a program would, by interrupt number
 * and registers, and checks what comes back. Most tests set up a TestPc, go through Call, and look
 * at the returned registers or at emulated memory; FitDiskGeometry alone is tested as a plain
 * function. Call names no machine, so a TestPc has to be alive while it is used. Several tests
 * write to the BIOS data area or the video memory first, to show that the services read the
 * machine's memory and not fixed values.
 */
#include <gtest/gtest.h>
#include <sys/statvfs.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>

#include "platform/core/machine.h"
#include "platform/dos/dos_kernel.h"
#include "platform/dos/int21_machine.h"
#include "platform/program/hardware.h"
#include "platform/program/interrupts.h"
#include "platform/test_host/test_host.h"
#include "tests/support/host_files.h"
#include "tests/support/temp_dir.h"

namespace mopkit {
namespace {

namespace fs = std::filesystem;
using test_support::TempDir;

// AH, the high byte of `ax`, selects the function and AL is its argument, so 0x3600 is function
// 36h. The answer replaces the registers passed in.
Registers Call(uint8_t vector, uint16_t ax, uint16_t dx = 0) {
  Registers regs;
  regs.ax = ax;
  regs.dx = dx;
  CallInterrupt(vector, regs, regs);
  return regs;
}

// Binary mode keeps the bytes as written. A file that cannot be opened gives an empty string.
std::string ReadFile(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

constexpr uint64_t kSector = 512;
// 65535 clusters of 64 sectors, the largest values used here: 2147450880 bytes, 32 KiB short of 2
// GiB.
constexpr uint64_t kLargestDosDisk = 65535 * 64 * kSector;

TEST(FitDiskGeometry, SmallestClusterWithinDosLimitsAndLargeDisksClamped) {
  struct Case {
    const char* name;
    uint64_t total_bytes, free_bytes;
    DiskGeometry geometry;
  };
  // Geometries read as sectors per cluster, bytes per sector, total and free clusters. For 100 MiB
  // there are 204800 sectors: clusters of 2 would need 102400, over the limit of 65535, so 4 are
  // taken, giving 51200. With 65539 sectors in clusters of 2 the odd one is dropped, leaving
  // 32769, and 3 free sectors give 1 free cluster.
  const Case cases[] = {
      {"empty file system", 0, 0, {1, 512, 0, 0}},
      {"diskette-sized", 2880 * kSector, 1000 * kSector + 100, {1, 512, 2880, 1000}},
      {"most one-sector clusters", 65535 * kSector, 65535 * kSector, {1, 512, 65535, 65535}},
      {"one sector more doubles the cluster", 65536 * kSector, 0, {2, 512, 32768, 0}},
      {"100 MiB", 100ull << 20, 25ull << 20, {4, 512, 51200, 12800}},
      {"partial clusters are not counted",
       65536 * kSector + 3 * kSector,
       3 * kSector,
       {2, 512, 32769, 1}},
      {"the largest disk DOS can show", kLargestDosDisk, kLargestDosDisk, {64, 512, 65535, 65535}},
      {"a terabyte shows as the largest", 1ull << 40, 1ull << 39, {64, 512, 65535, 65535}},
      {"free never exceeds total", 1000 * kSector, 2000 * kSector, {1, 512, 1000, 1000}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DiskGeometry geometry = FitDiskGeometry(c.total_bytes, c.free_bytes);
    EXPECT_EQ(geometry.sectors_per_cluster, c.geometry.sectors_per_cluster);
    EXPECT_EQ(geometry.bytes_per_sector, c.geometry.bytes_per_sector);
    EXPECT_EQ(geometry.total_clusters, c.geometry.total_clusters);
    EXPECT_EQ(geometry.free_clusters, c.geometry.free_clusters);
  }
}

TEST(DosFreeSpace, DriveCAnswersFromTheHostFileSystem) {
  TestPc pc;
  struct statvfs host {};
  ASSERT_EQ(statvfs(pc.assembled.dos().kernel().drive_root().c_str(), &host), 0);
  // statvfs counts f_blocks in units of f_frsize, not of f_bsize.
  const uint64_t host_total = uint64_t{host.f_blocks} * host.f_frsize;

  for (const uint16_t drive : std::initializer_list<uint16_t>{0, 3}) {  // the current drive and C:
    SCOPED_TRACE(drive);
    const Registers out = Call(0x21, 0x3600, drive);
    // FFFFh in AX means an invalid drive. Otherwise AX holds the sectors per cluster, BX the free
    // clusters, CX the bytes per sector and DX all clusters.
    ASSERT_NE(out.ax, 0xFFFF);
    EXPECT_EQ(out.cx, 512);
    EXPECT_LE(out.bx, out.dx);
    const uint64_t cluster = uint64_t{out.ax} * out.cx;
    const uint64_t total = cluster * out.dx;
    if (host_total >= kLargestDosDisk) {
      EXPECT_EQ(total, kLargestDosDisk);
    } else {
      // Rounding down to whole clusters may lose less than one cluster: the total is at most the
      // host's size, and one cluster more would exceed it.
      EXPECT_LE(total, host_total);
      EXPECT_GT(total + cluster, host_total);
    }

    const Registers allocation = Call(0x21, 0x1C00, drive);
    // Function 1Ch gives the sectors per cluster in AL alone, so only the low byte is compared.
    EXPECT_EQ(LowByte(allocation.ax), out.ax);
    EXPECT_EQ(allocation.cx, out.cx);
    EXPECT_EQ(allocation.dx, out.dx);
    // DS:BX points to the media descriptor byte in emulated memory.
    EXPECT_EQ(PeekByte(allocation.ds, allocation.bx), 0xF8);  // fixed disk
  }
}

TEST(DosFreeSpace, DrivesOtherThanCDoNotExist) {
  TestPc pc;
  // Functions 36h and 1Ch count drives from 1, so 1 is A:, 2 is B: and 4 is D:.
  for (const uint16_t drive : std::initializer_list<uint16_t>{1, 2, 4, 26, 27, 0xFF}) {
    SCOPED_TRACE(drive);
    EXPECT_EQ(Call(0x21, 0x3600, drive).ax, 0xFFFF);
    // Function 1Ch reports a bad drive with FFh in AL, not in the whole of AX.
    EXPECT_EQ(LowByte(Call(0x21, 0x1C00, drive).ax), 0xFF);
  }
}

TEST(DosSelectDisk, ReportsFiveDriveLettersAndKeepsCCurrent) {
  TestPc pc;
  // Selecting a disk counts from 0, unlike the free space calls: 2 is C: here. The other values
  // must leave it current, which function 19h confirms.
  for (const uint16_t drive : std::initializer_list<uint16_t>{2, 0, 1, 3, 25}) {
    SCOPED_TRACE(drive);
    EXPECT_EQ(LowByte(Call(0x21, 0x0E00, drive).ax), 5);
    EXPECT_EQ(LowByte(Call(0x21, 0x1900).ax), 2);
  }
}

TEST(DosVersionAndVerify, VersionFiveAndVerifyKeepsTheLowBitOfAl) {
  TestPc pc;
  // AL holds the major version and AH the minor one, so 0x0005 reads as 5.0.
  EXPECT_EQ(Call(0x21, 0x3000).ax, 0x0005);
  EXPECT_EQ(LowByte(Call(0x21, 0x5400).ax), 0) << "verify is off at start";
  struct Step {
    uint16_t set_ax;
    uint8_t verify;
  };
  // Only bit 0 of AL counts, so 3 turns verify on and 2 turns it off. The order makes every step
  // change the flag, so a call without effect would show.
  for (const Step& step : {Step{0x2E01, 1}, Step{0x2E00, 0}, Step{0x2E03, 1}, Step{0x2E02, 0}}) {
    SCOPED_TRACE(step.set_ax);
    Call(0x21, step.set_ax);
    EXPECT_EQ(LowByte(Call(0x21, 0x5400).ax), step.verify);
  }
}

TEST(BiosVideoState, ModeColumnsAndPageFromTheBiosDataArea) {
  struct Case {
    const char* name;
    VideoAdapter adapter;
    uint8_t columns;  // 0 keeps what the machine set up
    uint16_t ax;
  };
  // AH holds the columns and AL the mode: 0x5003 is 80 columns in mode 3, and 0x8403 is 132
  // columns.
  const Case cases[] = {
      {"colour", VideoAdapter::kColour, 0, 0x5003},
      {"monochrome", VideoAdapter::kMonochrome, 0, 0x5007},
      {"132 columns", VideoAdapter::kColour, 132, 0x8403},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestPc pc({.adapter = c.adapter});
    if (c.columns != 0) PokeWord(kBiosDataSegment, kBdaColumns, c.columns);
    const Registers out = Call(0x10, 0x0F00);
    EXPECT_EQ(out.ax, c.ax);
    EXPECT_EQ(HighByte(out.bx), 0);
  }
}

TEST(BiosEquipmentAndMemory, AnswerFromTheBiosDataArea) {
  struct Case {
    const char* name;
    MachineConfig config;
    uint16_t equipment;
  };
  // Bits 14 and 15 count the printers, so one adds 0x4000. Bits 4 and 5 give the first video mode:
  // 0x20 for 80-column colour, 0x30 for monochrome.
  const Case cases[] = {
      {"colour with a printer", {.adapter = VideoAdapter::kColour, .lpt1 = "lpt1.txt"}, 0x4022},
      {"monochrome without", {.adapter = VideoAdapter::kMonochrome}, 0x0032},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestPc pc(c.config);
    EXPECT_EQ(Call(0x11, 0).ax, c.equipment);
    EXPECT_EQ(Call(0x12, 0).ax, 640);
    // A value the set-up did not produce shows that the word is read from memory at each call.
    PokeWord(kBiosDataSegment, kBdaEquipment, 0x4621);
    EXPECT_EQ(Call(0x11, 0).ax, 0x4621);
  }
}

TEST(BiosPrinterStatus, ReadyOnlyForAConfiguredFirstPrinter) {
  struct Case {
    const char* name;
    bool printer;
    uint16_t port;
    uint8_t ah;
  };
  // DX counts printers from 0, so 0 is LPT1 and 1 is LPT2.
  const Case cases[] = {
      {"LPT1 configured", true, 0, 0x90},  // not busy, selected
      {"LPT2 never exists", true, 1, 0x00},
      {"LPT1 not configured", false, 0, 0x00},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MachineConfig config;
    if (c.printer) config.lpt1 = "unused.txt";
    TestPc pc(config);
    EXPECT_EQ(HighByte(Call(0x17, 0x0200, c.port).ax), c.ah);
  }
}

// The print-screen status byte: 00h printed, FFh failed.
uint8_t PrintScreenStatus() { return PeekByte(0x0050, 0x0000); }

TEST(BiosPrintScreen, AppendsTheRowsAsGlyphsWithoutTrailingBlanks) {
  TempDir dir;
  const fs::path printer = dir.path() / "lpt1.txt";
  { std::ofstream(printer) << "earlier\n"; }
  // The braces above close the stream, so "earlier" is in the file before the machine prints;
  // printing must add to it, not replace it.
  TestPc pc({.lpt1 = printer});
  const std::string row1 = "\x01 smile\x10";
  for (size_t i = 0; i < row1.size(); ++i) {
    // A text cell takes two bytes, the character and then its attribute, so characters lie at even
    // offsets.
    PokeByte(kColourVideoSegment, static_cast<uint16_t>(i * 2), static_cast<uint8_t>(row1[i]));
  }
  PokeByte(kColourVideoSegment, 2 * 20, 0x00);  // a NUL shows as a blank, so it trails too
  // Row 24 and column 79, counted from 0: offset 3840 + 158 = 3998.
  PokeByte(kColourVideoSegment, 80 * 2 * 24 + 79 * 2, 0xFE);  // last cell of the screen

  Call(0x05, 0);
  Call(0x05, 0);

  // 25 lines in all: the first row, 23 empty ones and the last. Only trailing blanks go, so the 79
  // in front of the square stay.
  const std::string screen =
      "\u263A smile\u25BA\n" + std::string(23, '\n') + std::string(79, ' ') + "\u25A0\n";
  EXPECT_EQ(ReadFile(printer), "earlier\n" + screen + screen);
  EXPECT_EQ(PrintScreenStatus(), 0x00);
}

TEST(BiosPrintScreen, FailsWithoutAWritablePrinter) {
  TempDir dir;
  struct Case {
    const char* name;
    MachineConfig config;
  };
  const Case cases[] = {
      {"no printer", {}},
      {"printer file in a missing directory", {.lpt1 = dir.path() / "missing" / "lpt1.txt"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestPc pc(c.config);
    Call(0x05, 0);
    EXPECT_EQ(PrintScreenStatus(), 0xFF);
  }
  // A failed print must not create the missing directory or leave a file behind.
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

TEST(BiosPrintScreen, AFailedWriteIsThePrintersIoErrorUntilAPrintSucceeds) {
  // On Linux this device can be opened, but each write to it fails as if the disk were full, which
  // tests the write and not the opening.
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  TempDir dir;
  TestPc pc({.lpt1 = "/dev/full"});
  constexpr uint8_t kReady = 0x90;  // not busy, selected
  constexpr uint8_t kIoError = 0x90 | 0x08;
  EXPECT_EQ(HighByte(Call(0x17, 0x0200, 0).ax), kReady);
  Call(0x05, 0);
  EXPECT_EQ(PrintScreenStatus(), 0xFF);
  EXPECT_EQ(HighByte(Call(0x17, 0x0200, 0).ax), kIoError);

  // Points the running machine at a writable file. The next print succeeds, and that must clear
  // the I/O error bit.
  pc.assembled.bios().printer = dir.path() / "lpt1.txt";
  Call(0x05, 0);
  EXPECT_EQ(PrintScreenStatus(), 0x00);
  EXPECT_EQ(HighByte(Call(0x17, 0x0200, 0).ax), kReady);
}

}  // namespace
}  // namespace mopkit
