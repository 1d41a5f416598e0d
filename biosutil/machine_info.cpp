#include "biosutil/machine_info.h"

#include <algorithm>
#include <array>
#include <limits>
#include <string_view>

#include "biosutil/dos_paths.h"
#include "bits/bit_strings.h"
#include "platform/program/hardware.h"
#include "platform/program/interrupts.h"

namespace mopkit {

namespace {

constexpr uint8_t kDos = 0x21;

struct Media {
  uint8_t byte;
  std::string_view description;
  int16_t code;
};

// Searched by media byte, so the order of the rows does not matter; the code is handed to callers
// and must stay with its row.
constexpr std::array<Media, 7> kMediaTable = {{
    {0xF0, "3.5 inch DS/HD, or Other.", 0},
    {0xF8, "Fixed Disk Drive.", 1},
    {0xF9, "5.25 inch DS/HD, or 3.5 inch DS/DD.", 2},
    {0xFC, "5.25 inch SS/DD.", 3},
    {0xFD, "5.25 inch DS/DD.", 4},
    {0xFE, "5.25 inch SS/DD, 8 Sector.", 5},
    {0xFF, "5.25 inch DS/DD, 8 Sector.", 6},
}};

// Needs a text that is not empty, since it reads the first character; callers check or fill the
// drive beforehand.
uint8_t UpperFirst(const std::string& drive) {
  const auto letter = static_cast<uint8_t>(drive.front());
  return letter >= 'a' && letter <= 'z' ? static_cast<uint8_t>(letter - 'a' + 'A') : letter;
}

// No drive has this number, so DOS rejects it.
constexpr uint16_t kNoDrive = 0xFF;

// DOS's drive number for the functions that count from A: = 1. Only a letter
// names a drive: '@' would come out as 0, which DOS takes for the current one.
uint16_t DriveNumberFromOne(const std::string& drive) {
  const uint8_t letter = UpperFirst(drive);
  // 'C' is 67 and gives 3.
  return letter >= 'A' && letter <= 'Z' ? static_cast<uint16_t>(letter - 64) : kNoDrive;
}

void FillWithCurrentDrive(std::string& drive) {
  if (drive.empty()) GetCurrentDrive(drive);
}

// The same registers serve as input and output, and the copy returned lets a caller read whatever
// the interrupt set, such as DS and BX in DriveType.
Registers Call(uint8_t vector, uint16_t ax, uint16_t dx = 0) {
  Registers regs;
  regs.ax = ax;
  regs.dx = dx;
  CallInterrupt(vector, regs, regs);
  return regs;
}

int32_t Bytes(uint16_t clusters, uint16_t sectors_per_cluster, uint16_t bytes_per_sector) {
  // The product is formed in 64 bits because it can pass 32: 65,535 clusters of 128 sectors of 512
  // bytes make 4,294,901,760, which is then held at 2,147,483,647.
  const int64_t bytes = int64_t{clusters} * sectors_per_cluster * bytes_per_sector;
  return static_cast<int32_t>(std::min<int64_t>(bytes, std::numeric_limits<int32_t>::max()));
}

// The number in the characters first..first+count-1 of a bit string.
int16_t BitField(const std::string& bits, size_t first, size_t count) {
  int16_t value = 0;
  // BitsToInt aligns to the right, so a short piece such as "10" reads as 2.
  BitsToInt(bits.substr(first, count), value);
  return value;
}

}  // namespace

void SetDrive(const std::string& drive, int16_t& ok) {
  ok = 0;
  if (drive.empty()) return;
  const uint8_t letter = UpperFirst(drive);
  // Function 0Eh counts from A = 0, so C: is 2 here but 3 in DriveNumberFromOne. It does not
  // report a bad drive, which is why the current drive is read back below.
  Call(kDos, 0x0E00, static_cast<uint16_t>(letter - 65));
  std::string current;
  GetCurrentDrive(current);
  // Only the first character counts, so "c:" selects C: with flag 1.
  if (!current.empty() && static_cast<uint8_t>(current.front()) == letter) ok = 1;
}

void DriveExists(const std::string& drive, int16_t& exists) {
  // The current drive must be noted before SetDrive moves it, or there would be nothing to go back
  // to.
  std::string kept;
  GetCurrentDrive(kept);
  SetDrive(drive, exists);
  int16_t ignored = 0;
  SetDrive(kept, ignored);
}

void DriveList(std::string& list) {
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    int16_t exists = 0;
    DriveExists(std::string(1, letter), exists);
    if (exists == 1) list += letter;
  }
}

void DriveType(std::string& drive, std::string& description, int16_t& code) {
  FillWithCurrentDrive(drive);
  const Registers out = Call(kDos, 0x1C00, DriveNumberFromOne(drive));
  // AL = FFh: DOS rejected the drive and DS:BX points at nothing.
  if (LowByte(out.ax) == 0xFF) return;
  // DOS returns the address of the media byte in DS:BX, not the byte itself.
  const uint8_t media = PeekByte(out.ds, out.bx);
  const auto entry = std::ranges::find(kMediaTable, media, &Media::byte);
  if (entry == kMediaTable.end()) return;
  description = entry->description;
  code = entry->code;
}

void DiskAllocation(std::string& drive, int16_t& total_clusters, int16_t& sectors_per_cluster,
                    int16_t& bytes_per_sector, int16_t& free_clusters) {
  FillWithCurrentDrive(drive);
  const Registers out = Call(kDos, 0x3600, DriveNumberFromOne(drive));
  total_clusters = static_cast<int16_t>(out.dx);
  sectors_per_cluster = static_cast<int16_t>(out.ax);
  bytes_per_sector = static_cast<int16_t>(out.cx);
  free_clusters = static_cast<int16_t>(out.bx);
}

void DiskSpace(std::string& drive, int32_t& total_bytes, int32_t& free_bytes, int32_t& used_bytes) {
  int16_t total_clusters = 0, sectors_per_cluster = 0, bytes_per_sector = 0, free_clusters = 0;
  DiskAllocation(drive, total_clusters, sectors_per_cluster, bytes_per_sector, free_clusters);
  // DOS marks a rejected drive with FFFFh in AX, and the other figures then mean nothing.
  if (static_cast<uint16_t>(sectors_per_cluster) == 0xFFFF) {
    total_bytes = free_bytes = used_bytes = 0;
    return;
  }
  // The figures come back as signed patterns: 40,000 clusters arrive as -25,536, and without the
  // casts the byte counts would turn negative.
  const auto cluster_sectors = static_cast<uint16_t>(sectors_per_cluster);
  const auto sector_bytes = static_cast<uint16_t>(bytes_per_sector);
  total_bytes = Bytes(static_cast<uint16_t>(total_clusters), cluster_sectors, sector_bytes);
  free_bytes = Bytes(static_cast<uint16_t>(free_clusters), cluster_sectors, sector_bytes);
  used_bytes = total_bytes - free_bytes;
}

void GetVerify(int16_t& verify) { verify = LowByte(Call(kDos, 0x5400).ax); }

void SetVerify(int16_t on) { Call(kDos, on == 1 ? 0x2E01 : 0x2E00); }

void DosVersion(std::string& version) {
  const Registers out = Call(kDos, 0x3000);
  int16_t high = 0, low = 0;
  // The major version is in AL and the minor in AH, so 1E03h splits into 30 and 3 and gives
  // "3.30".
  SplitWord(static_cast<int16_t>(out.ax), high, low);
  version = std::to_string(low) + "." + std::to_string(high);
}

void Equipment(int16_t& printers, int16_t& serial_ports, int16_t& game_port, int16_t& coprocessor,
               int16_t& diskettes) {
  std::string bits;
  IntToBits(static_cast<int16_t>(Call(0x11, 0).ax), bits);
  // Character 1 of the bit string is bit 15, character 16 bit 0.
  coprocessor = BitField(bits, 14, 1);
  // Bit 0 says whether there are diskette drives at all, and bits 7 and 6 hold their number less
  // one, so 00 means one drive only when bit 0 is set.
  diskettes =
      BitField(bits, 15, 1) == 0 ? int16_t{0} : static_cast<int16_t>(BitField(bits, 8, 2) + 1);
  // Bits 11 to 9. In a word of 4221h they are 001, one serial port, and the top two bits are 01,
  // one printer.
  serial_ports = BitField(bits, 4, 3);
  game_port = BitField(bits, 3, 1);
  printers = BitField(bits, 0, 2);
}

void InitialVideoMode(int16_t& mode) {
  // The same 4221h gives 20h after the mask, so mode 2.
  mode = static_cast<int16_t>((Call(0x11, 0).ax & 0x30) / 16);
}

void MemorySize(int16_t& kilobytes) { kilobytes = static_cast<int16_t>(Call(0x12, 0).ax); }

void VideoState(int16_t& mode, int16_t& columns, int16_t& page) {
  const Registers out = Call(0x10, 0x0F00);
  mode = LowByte(out.ax);
  columns = HighByte(out.ax);
  page = HighByte(out.bx);
}

void PrinterStatus(int16_t printer, int16_t& status) {
  const Registers out = Call(0x17, 0x0200, static_cast<uint16_t>(printer - 1));
  // The BIOS sets 1000h when the printer is selected, so the XOR turns it into a fault bit like
  // the other two: a ready printer's 9000h masks to 1000h and ends as 0.
  status = static_cast<int16_t>((out.ax & 0x3800) ^ 0x1000);
}

void PrinterReady(int16_t printer, int16_t& ready) {
  int16_t status = 0;
  PrinterStatus(printer, status);
  ready = status == 0 ? 1 : 0;
}

void PrintScreen() { Call(0x05, 0); }

}  // namespace mopkit
