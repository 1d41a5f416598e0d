#include "biosutil/dos_paths.h"

#include <array>

#include "biosutil/dos_call.h"
#include "platform/core/cp437.h"
#include "platform/program/hardware.h"
#include "platform/program/interrupts.h"

namespace mopkit {

namespace {

constexpr size_t kDirectoryBufferSize = 64;

// Clearing ok first makes each early exit report failure; only a call that comes back with carry
// clear gives 1.
void PathOperation(uint16_t function, const std::string& name, int16_t& ok) {
  ok = 0;
  if (name.empty()) return;
  Registers regs;
  regs.ax = function;
  if (CallDosWithName(UpperAscii(name), regs)) ok = Carry(regs) ? 0 : 1;
}

}  // namespace

void GetCurrentDrive(std::string& drive) {
  Registers regs;
  regs.ax = 0x1900;
  CallInterrupt(0x21, regs, regs);
  drive = {static_cast<char>(LowByte(regs.ax) + 'A'), ':'};
}

void GetCurrentDir(std::string& path) {
  std::string drive;
  if (path.empty()) {
    GetCurrentDrive(drive);
  } else {
    drive = UpperAscii(path);
  }
  const char letter = drive.front();
  path.clear();
  // Only a letter names a drive; '@' would come out as drive 0, which DOS
  // takes for the current one.
  if (letter < 'A' || letter > 'Z') return;

  std::array<uint8_t, kDirectoryBufferSize> buffer;
  buffer.fill(' ');
  PokeBlock(kDataSegment, kScratchBuffer, buffer);
  Registers regs;
  regs.ax = 0x4700;
  // Function 47h counts drives from 1, so 'C' (67) gives 3.
  regs.dx = static_cast<uint16_t>(letter - 64);
  regs.si = kScratchBuffer;
  CallInterrupt(0x21, regs, regs);
  if (Carry(regs)) return;
  PeekBlock(kDataSegment, kScratchBuffer, buffer);
  // DOS leaves out the drive and the leading backslash, so they are put in front here; at the root
  // its answer is empty and "C:\" remains.
  path = {letter, ':', '\\'};
  for (const uint8_t byte : buffer) {
    if (byte == 0) break;
    path.push_back(static_cast<char>(byte));
  }
}

std::string JoinPath(const std::string& dir, const std::string& name) {
  return dir.ends_with('\\') ? dir + name : dir + '\\' + name;
}

void DeleteFile(const std::string& name, int16_t& ok) { PathOperation(0x4100, name, ok); }
void MakeDir(const std::string& name, int16_t& ok) { PathOperation(0x3900, name, ok); }
void RemoveDir(const std::string& name, int16_t& ok) { PathOperation(0x3A00, name, ok); }
void ChangeDir(const std::string& name, int16_t& ok) { PathOperation(0x3B00, name, ok); }

}  // namespace mopkit
