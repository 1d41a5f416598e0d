#include "screen/scroll_region.h"

#include <algorithm>

#include "platform/core/registers.h"
#include "platform/program/console.h"
#include "platform/program/interrupts.h"
#include "screen/screen_writer.h"

namespace mopkit {

namespace {

constexpr uint8_t kScrollUp = 0x06;
constexpr uint8_t kScrollDown = 0x07;

uint8_t BiosCoordinate(int16_t value) { return static_cast<uint8_t>(value - 1); }

}  // namespace

void ScrollRegion(int16_t top, int16_t left, int16_t bottom, int16_t right, int16_t lines,
                  int16_t direction, const std::string& text) {
  if (direction != 1 && direction != -1) return;

  // A rectangle on the screen's top row or left column has no cell above-left
  // of it; the nearest cell on the screen stands in rather than memory beyond it.
  const uint8_t attribute = CellAttribute(std::max(top - 1, 1), std::max(left - 1, 1));

  Registers regs;
  regs.ax = JoinBytes(direction == 1 ? kScrollUp : kScrollDown, static_cast<uint8_t>(lines));
  regs.bx = JoinBytes(attribute, 0);
  regs.cx = JoinBytes(BiosCoordinate(top), BiosCoordinate(left));
  regs.dx = JoinBytes(BiosCoordinate(bottom), BiosCoordinate(right));
  CallInterrupt(0x10, regs, regs);

  FastWrite(text, direction == 1 ? bottom : top, left, attribute);
}

}  // namespace mopkit
