#include <algorithm>

#include "platform/bios/bios_state.h"
#include "platform/core/machine.h"

namespace mopkit {

namespace {

enum class Scroll { kUp, kDown };

// A window in the BIOS's 0-based rows and columns, corners included.
struct Window {
  int top;
  int left;
  int bottom;
  int right;
};

uint16_t CellOffset(const Machine& machine, int row, int column) {
  return static_cast<uint16_t>((row * machine.columns() + column) * 2);
}

void CopyRow(Machine& machine, const Window& window, int from, int to) {
  Memory& memory = machine.memory();
  const uint16_t segment = machine.video_segment();
  for (int column = window.left; column <= window.right; ++column) {
    const uint16_t source = CellOffset(machine, from, column);
    const uint16_t target = CellOffset(machine, to, column);
    memory.write8(segment, target, memory.read8(segment, source));
    memory.write8(segment, static_cast<uint16_t>(target + 1),
                  memory.read8(segment, static_cast<uint16_t>(source + 1)));
  }
}

void BlankRow(Machine& machine, const Window& window, int row, uint8_t attribute) {
  Memory& memory = machine.memory();
  const uint16_t segment = machine.video_segment();
  for (int column = window.left; column <= window.right; ++column) {
    const uint16_t offset = CellOffset(machine, row, column);
    memory.write8(segment, offset, ' ');
    memory.write8(segment, static_cast<uint16_t>(offset + 1), attribute);
  }
}

// 10h functions 06h and 07h: AL lines (0, or as many as the window has,
// blanks it), BH the attribute of the blanked lines, CH/CL the upper-left and
// DH/DL the lower-right corner. The BIOS keeps the window on the screen, so a
// corner beyond it is taken at the screen's edge.
void ScrollWindow(Machine& machine, Registers& cpu, Scroll direction) {
  Window window{HighByte(cpu.cx), LowByte(cpu.cx), HighByte(cpu.dx), LowByte(cpu.dx)};
  window.bottom = std::min(window.bottom, kScreenRows - 1);
  window.right = std::min(window.right, machine.columns() - 1);
  if (window.top > window.bottom || window.left > window.right) return;

  const int height = window.bottom - window.top + 1;
  int lines = LowByte(cpu.ax);
  if (lines == 0 || lines > height) lines = height;
  const uint8_t attribute = HighByte(cpu.bx);

  if (direction == Scroll::kUp) {
    for (int row = window.top; row + lines <= window.bottom; ++row) {
      CopyRow(machine, window, row + lines, row);
    }
    for (int row = window.bottom - lines + 1; row <= window.bottom; ++row) {
      BlankRow(machine, window, row, attribute);
    }
  } else {
    for (int row = window.bottom; row - lines >= window.top; --row) {
      CopyRow(machine, window, row - lines, row);
    }
    for (int row = window.top; row < window.top + lines; ++row) {
      BlankRow(machine, window, row, attribute);
    }
  }
}

}  // namespace

void InstallBiosScroll(Machine& machine) {
  machine.set_function_handler(
      0x10, 0x06, [&machine](Registers& cpu) { ScrollWindow(machine, cpu, Scroll::kUp); });
  machine.set_function_handler(
      0x10, 0x07, [&machine](Registers& cpu) { ScrollWindow(machine, cpu, Scroll::kDown); });
}

}  // namespace mopkit
