#include <fstream>
#include <string>

#include "platform/bios/bios_state.h"
#include "platform/core/cp437.h"
#include "platform/core/machine.h"

namespace mopkit {

namespace {

constexpr uint16_t kBdaActivePage = 0x0062;

// The print-screen status byte at 0050:0000: 00h done, FFh failed.
constexpr uint16_t kPrintScreenSegment = 0x0050;
constexpr uint16_t kPrintScreenStatus = 0x0000;
constexpr uint8_t kPrintScreenDone = 0x00;
constexpr uint8_t kPrintScreenFailed = 0xFF;

// Printer status bits in AH.
constexpr uint8_t kPrinterNotBusy = 0x80;
constexpr uint8_t kPrinterSelected = 0x10;
constexpr uint8_t kPrinterIoError = 0x08;

bool HasPrinter(const BiosState& state, uint16_t printer) {
  return printer == 0 && state.printer.has_value();
}

// 10h function 0Fh: mode, columns and page as the BIOS data area holds them.
void VideoState(Machine& machine, Registers& cpu) {
  const Memory& memory = machine.memory();
  cpu.ax = JoinBytes(memory.read8(kBiosDataSegment, kBdaColumns),
                     memory.read8(kBiosDataSegment, kBdaVideoMode));
  SetHighByte(cpu.bx, memory.read8(kBiosDataSegment, kBdaActivePage));
}

// 17h function 02h. A port without a printer answers with no status bit set,
// which reads as "not selected".
void PrinterStatus(const BiosState& state, Registers& cpu) {
  uint8_t status = 0;
  if (HasPrinter(state, cpu.dx)) {
    status = kPrinterNotBusy | kPrinterSelected | (state.printer_failed ? kPrinterIoError : 0);
  }
  SetHighByte(cpu.ax, status);
}

// One line per row as the terminal shows it, without the trailing blanks.
std::string ScreenText(const Machine& machine) {
  std::string text;
  for (int row = 1; row <= kScreenRows; ++row) {
    std::string line;
    size_t printed_length = 0;
    for (int column = 1; column <= machine.columns(); ++column) {
      const uint8_t character = machine.cell_char(row, column);
      line += Cp437ToUtf8(character);
      if (Cp437ToUnicode(character) != U' ') printed_length = line.size();
    }
    line.resize(printed_length);
    text += line;
    text += '\n';
  }
  return text;
}

// 05h: appends the screen to the LPT1 file.
void PrintScreen(Machine& machine, BiosState& state) {
  Memory& memory = machine.memory();
  const auto& printer = state.printer;
  bool printed = false;
  if (printer) {
    std::ofstream file(*printer, std::ios::binary | std::ios::app);
    file << ScreenText(machine);
    // A write the file system refused (a full disk) fails the print.
    file.close();
    printed = !file.fail();
    state.printer_failed = !printed;
  }
  memory.write8(kPrintScreenSegment, kPrintScreenStatus,
                printed ? kPrintScreenDone : kPrintScreenFailed);
}

}  // namespace

void InstallBiosServices(Machine& machine, BiosState& state) {
  machine.set_function_handler(0x10, 0x0F,
                               [&machine](Registers& cpu) { VideoState(machine, cpu); });
  machine.set_interrupt_handler(0x11, [&machine](Registers& cpu) {
    cpu.ax = machine.memory().read16(kBiosDataSegment, kBdaEquipment);
  });
  machine.set_interrupt_handler(0x12, [&machine](Registers& cpu) {
    cpu.ax = machine.memory().read16(kBiosDataSegment, kBdaMemorySize);
  });
  machine.set_function_handler(0x17, 0x02, [&state](Registers& cpu) { PrinterStatus(state, cpu); });
  machine.set_interrupt_handler(0x05,
                                [&machine, &state](Registers&) { PrintScreen(machine, state); });
}

}  // namespace mopkit
