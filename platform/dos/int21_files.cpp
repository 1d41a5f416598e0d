/*
 * Serves the int 21h functions for drives, directories, deletes, file attributes and searches.
 * Arguments come from registers and program memory, the kernel held in DosState does the work, and
 * errors go back through Finish. A search lives on between calls in the transfer area: find first
 * writes a record there, and find next reads it, moves it on and writes it back. The handlers keep
 * references to the machine and the state, so both must outlive them.
 */
#include <array>
#include <optional>
#include <string>

#include "platform/core/machine.h"
#include "platform/dos/dos_kernel.h"
#include "platform/dos/dos_record.h"
#include "platform/dos/dos_state.h"
#include "platform/dos/find_record.h"

namespace mopkit {

namespace {

using dos::DosError;
using dos::DosKernel;

// The ASCIIZ text at segment:offset; nothing when it does not end within a name block.
std::optional<std::string> ReadPath(const Memory& memory, uint16_t segment, uint16_t offset) {
  std::string text;
  for (size_t i = 0; i < dos::kNameBlockSize; ++i) {
    // The offset wraps within its segment: text that starts at 0xFFFF goes on at 0x0000.
    const uint8_t byte = memory.read8(segment, static_cast<uint16_t>(offset + i));
    if (byte == 0) return text;
    text.push_back(static_cast<char>(byte));
  }
  return std::nullopt;
}

// AX is touched only on failure, so a caller can put its own result there first or leave AX as it
// was. Carry is set or cleared either way.
void Finish(Registers& cpu, DosError error) {
  if (error != DosError::kNone) cpu.ax = static_cast<uint16_t>(error);
  SetCarry(cpu, error != DosError::kNone);
}

using PathOperation = DosError (DosKernel::*)(std::string_view);

void InstallPathOperation(Machine& machine, dos::DosState& state, uint8_t function,
                          PathOperation operation) {
  machine.set_function_handler(0x21, function, [&machine, &state, operation](Registers& cpu) {
    const auto path = ReadPath(machine.memory(), cpu.ds, cpu.dx);
    // Text without an end in reach counts as a bad path, and the kernel is not even made for it.
    Finish(cpu, path ? (state.kernel().*operation)(*path) : DosError::kPathNotFound);
  });
}

void WriteRecord(Machine& machine, const dos::TransferArea& area, const dos::FindCursor& cursor,
                 const dos::FindData& found) {
  std::array<uint8_t, dos::kFindRecordSize> record{};
  dos::WriteFindRecord(cursor, found, record);
  machine.memory().write_block(area.segment, area.offset, record);
}

void FindFirst(Machine& machine, dos::DosState& state, Registers& cpu) {
  const auto spec = ReadPath(machine.memory(), cpu.ds, cpu.dx);
  if (!spec) return Finish(cpu, DosError::kPathNotFound);
  dos::FindCursor cursor;
  dos::FindData found;
  const DosError error = state.kernel().find_first(*spec, LowByte(cpu.cx), cursor, found);
  // After a failed search the transfer area keeps whatever it held.
  if (error == DosError::kNone) {
    WriteRecord(machine, state.transfer, cursor, found);
    cpu.ax = 0;
  }
  Finish(cpu, error);
}

void FindNext(Machine& machine, dos::DosState& state, Registers& cpu) {
  const auto& area = state.transfer;
  std::array<uint8_t, dos::kFindRecordSize> record{};
  // The area in force now decides which search goes on, so a program can interleave two searches
  // by switching areas between calls.
  machine.memory().read_block(area.segment, area.offset, record);
  auto cursor = dos::ReadFindCursor(record);
  dos::FindData found;
  const DosError error = cursor ? state.kernel().find_next(*cursor, found) : DosError::kNoMoreFiles;
  if (error == DosError::kNone) {
    // find_next has moved the cursor on; if it were not written back, the next call would give the
    // same entry again.
    WriteRecord(machine, area, *cursor, found);
    cpu.ax = 0;
  }
  Finish(cpu, error);
}

void FileAttributes(Machine& machine, DosKernel& kernel, Registers& cpu) {
  const auto path = ReadPath(machine.memory(), cpu.ds, cpu.dx);
  if (!path) return Finish(cpu, DosError::kPathNotFound);
  switch (LowByte(cpu.ax)) {
    case 0x00: {
      uint8_t attributes = 0;
      const DosError error = kernel.get_attributes(*path, attributes);
      // The whole of CX is set, so its high byte becomes 0.
      if (error == DosError::kNone) cpu.cx = attributes;
      return Finish(cpu, error);
    }
    case 0x01:
      // The kernel takes eight bits: a CX of 0x0120 would be cut to 0x20 and pass as a plain
      // archive bit, so a nonzero high byte is refused first.
      return Finish(cpu, cpu.cx > 0xFF ? DosError::kAccessDenied
                                       : kernel.set_attributes(*path, LowByte(cpu.cx)));
    default:
      return Finish(cpu, DosError::kInvalidFunction);
  }
}

}  // namespace

void dos::InstallDosFileServices(Machine& machine, DosState& state) {
  machine.set_function_handler(
      0x21, 0x19, [&state](Registers& cpu) { SetLowByte(cpu.ax, state.kernel().current_drive()); });
  machine.set_function_handler(0x21, 0x47, [&machine, &state](Registers& cpu) {
    std::string directory;
    const DosError error = state.kernel().current_directory(LowByte(cpu.dx), directory);
    if (error == DosError::kNone) {
      machine.memory().write_asciiz(cpu.ds, cpu.si, directory);
      cpu.ax = 0x0100;
    }
    Finish(cpu, error);
  });
  InstallPathOperation(machine, state, 0x39, &DosKernel::make_directory);
  InstallPathOperation(machine, state, 0x3A, &DosKernel::remove_directory);
  InstallPathOperation(machine, state, 0x3B, &DosKernel::change_directory);
  InstallPathOperation(machine, state, 0x41, &DosKernel::delete_file);
  machine.set_function_handler(0x21, 0x2F, [&state](Registers& cpu) {
    const auto& area = state.transfer;
    cpu.es = area.segment;
    cpu.bx = area.offset;
  });
  machine.set_function_handler(0x21, 0x1A, [&state](Registers& cpu) {
    // Only the address is kept, and the next search call uses it. AX and carry stay as they were.
    state.transfer = {.segment = cpu.ds, .offset = cpu.dx};
  });
  machine.set_function_handler(
      0x21, 0x4E, [&machine, &state](Registers& cpu) { FindFirst(machine, state, cpu); });
  machine.set_function_handler(
      0x21, 0x4F, [&machine, &state](Registers& cpu) { FindNext(machine, state, cpu); });
  machine.set_function_handler(0x21, 0x43, [&machine, &state](Registers& cpu) {
    FileAttributes(machine, state.kernel(), cpu);
  });
}

}  // namespace mopkit
