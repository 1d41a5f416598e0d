/*
 * Sets up the emulated PC's starting state and routes port reads and software interrupts. The
 * constructor settles the configuration, then fills the BIOS data area and blanks the screen
 * through ordinary memory writes. Later the column count is read back from that data area, so a
 * write there changes how cells are addressed. The video segment depends on the configured adapter
 * alone.
 */
#include "platform/core/machine.h"

namespace mopkit {

Machine::Machine(Host& host, MachineConfig config) : host_(host), config_(std::move(config)) {
  if (config_.working_dir.empty()) config_.working_dir = std::filesystem::current_path();
  set_up_bios_data_area();
  // Watching starts after the setup, so that the initial blanks do not count as screen changes.
  memory_.watch(Memory::Linear(video_segment(), 0), kVideoPageBytes);
}

Machine::~Machine() = default;

void Machine::set_up_bios_data_area() {
  const bool mono = config_.adapter == VideoAdapter::kMonochrome;
  // Initial video mode bits 4-5: 10b colour 80x25, 11b monochrome; bit 1 the
  // coprocessor; bits 14-15 the number of printers.
  uint16_t equipment = mono ? 0x0030 : 0x0020;
  equipment |= 0x0002;
  // Puts 01b in bits 14-15, one printer. A colour PC with a printer ends up with 4022h.
  if (config_.lpt1) equipment |= 0x4000;
  memory_.write16(kBiosDataSegment, kBdaEquipment, equipment);
  memory_.write16(kBiosDataSegment, kBdaMemorySize, 640);
  memory_.write8(kBiosDataSegment, kBdaVideoMode, mono ? 7 : 3);
  memory_.write16(kBiosDataSegment, kBdaColumns, kScreenColumns);
  memory_.write16(kBiosDataSegment, kBdaCrtPort, mono ? 0x03B4 : 0x03D4);
  // The last row is stored 0-based, hence one less than the row count.
  memory_.write8(kBiosDataSegment, kBdaLastRow, kScreenRows - 1);
  // The screen a DOS prompt leaves: blanks in grey on black.
  for (int cell = 0; cell < kScreenColumns * kScreenRows; ++cell) {
    memory_.write8(video_segment(), static_cast<uint16_t>(cell * 2), ' ');
    memory_.write8(video_segment(), static_cast<uint16_t>(cell * 2 + 1), 0x07);
  }
}

// From the initial zero, status reads give 09h, 00h, 09h and so on. Bit 3 flips together with bit
// 0, so waits on either end. Both status ports share this state, and other ports read as FFh.
uint8_t Machine::read_port(uint16_t port) {
  host_.port_read(port);
  if (port == 0x03DA || port == 0x03BA) {
    // The display is always just entering or leaving retrace, so every wait
    // for an edge of bit 0 ends at the next read.
    retrace_ ^= 0x09;
    return retrace_;
  }
  return 0xFF;
}

void Machine::set_interrupts_enabled(bool enabled) {
  interrupts_enabled_ = enabled;
  host_.interrupt_flag_changed(enabled);
}

// Setting a handler again for the same vector replaces the earlier one.
void Machine::set_interrupt_handler(uint8_t vector, InterruptHandler handler) {
  vectors_[vector] = std::move(handler);
}

void Machine::set_function_handler(uint8_t vector, uint8_t function, InterruptHandler handler) {
  functions_[{vector, function}] = std::move(handler);
}

// The host sees the registers before a handler can change them. A handler for the function in AH
// wins over one for the whole vector; int 11h, with only the latter, is served whatever AH holds.
// Apart from int 21h, an interrupt without a handler leaves the registers as they were.
void Machine::interrupt(uint8_t vector, Registers& cpu) {
  host_.interrupt_called(vector, cpu);
  if (const auto function = functions_.find({vector, HighByte(cpu.ax)});
      function != functions_.end()) {
    function->second(cpu);
  } else if (const auto handler = vectors_.find(vector); handler != vectors_.end()) {
    handler->second(cpu);
  } else if (vector == 0x21) {
    cpu.ax = 0x0001;  // invalid function
    SetCarry(cpu, true);
  }
}

uint16_t Machine::video_segment() const {
  return config_.adapter == VideoAdapter::kMonochrome ? kMonoVideoSegment : kColourVideoSegment;
}

int Machine::columns() const { return memory_.read16(kBiosDataSegment, kBdaColumns); }

// Row and column are 1-based and not checked here, so the caller keeps them on the screen.
uint8_t Machine::cell_char(int row, int column) const {
  return memory_.read8(video_segment(),
                       static_cast<uint16_t>(((row - 1) * columns() + (column - 1)) * 2));
}

uint8_t Machine::cell_attr(int row, int column) const {
  return memory_.read8(video_segment(),
                       static_cast<uint16_t>(((row - 1) * columns() + (column - 1)) * 2 + 1));
}

}  // namespace mopkit
