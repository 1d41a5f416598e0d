#include "screen/screen_writer.h"

#include <algorithm>
#include <cstdlib>

#include "platform/console.h"
#include "platform/core/machine.h"
#include "platform/core/pc_clock.h"
#include "platform/hardware.h"

namespace mopkit {

namespace {

constexpr int kScreenColumns = 80;
constexpr uint16_t kMonochromeBits = 0x30;
constexpr uint8_t kRetraceBit = 0x01;

// Waits for the start of the next retrace: out of any retrace under way, then
// into the next one.
void WaitForRetrace(uint16_t status_port) {
  while ((ReadPort(status_port) & kRetraceBit) != 0) {
  }
  while ((ReadPort(status_port) & kRetraceBit) == 0) {
  }
}

}  // namespace

uint16_t VideoSegment() {
  return (PeekWord(kBiosDataSegment, kBdaEquipment) & kMonochromeBits) == kMonochromeBits
             ? kMonoVideoSegment
             : kColourVideoSegment;
}

void FastWrite(const std::string& text, int16_t row, int16_t column, int16_t attribute) {
  if (text.empty()) return;
  const uint16_t columns = PeekWord(kBiosDataSegment, kBdaColumns);
  auto offset = static_cast<uint16_t>(((row - 1) * columns + (column - 1)) * 2);
  const auto attribute_byte = static_cast<uint8_t>(attribute & 0xFF);

  if (VideoSegment() == kMonoVideoSegment) {
    for (const char character : text) {
      PokeByte(kMonoVideoSegment, offset, static_cast<uint8_t>(character));
      PokeByte(kMonoVideoSegment, static_cast<uint16_t>(offset + 1), attribute_byte);
      offset = static_cast<uint16_t>(offset + 2);
    }
    return;
  }

  const auto status_port = static_cast<uint16_t>(PeekWord(kBiosDataSegment, kBdaCrtPort) + 6);
  DisableInterrupts();
  for (const char character : text) {
    WaitForRetrace(status_port);
    PokeByte(kColourVideoSegment, offset, static_cast<uint8_t>(character));
    WaitForRetrace(status_port);
    PokeByte(kColourVideoSegment, static_cast<uint16_t>(offset + 1), attribute_byte);
    offset = static_cast<uint16_t>(offset + 2);
  }
  EnableInterrupts();
}

void FastWriteOnScreen(const std::string& text, int16_t row, int16_t column, int16_t attribute) {
  if (row < 1 || row > kScreenRows) return;
  const auto length = static_cast<int>(text.size());
  const int start = std::max<int>(column, 1);
  const int dropped = std::min(start - column, length);
  const int kept = std::min(length - dropped, kScreenColumns + 1 - start);
  if (kept <= 0) return;
  FastWrite(text.substr(static_cast<size_t>(dropped), static_cast<size_t>(kept)), row,
            static_cast<int16_t>(start), attribute);
}

void ShowText(int16_t row, int16_t& column, int16_t foreground, int16_t background,
              const std::string& text) {
  SetColours(foreground, background);
  const auto half = static_cast<int16_t>(text.size() / 2);
  if (column <= 0) {
    const int16_t centre = column == 0 ? int16_t{40} : static_cast<int16_t>(std::abs(column));
    // A text too long to centre starts at column 1 rather than off the screen.
    column = static_cast<int16_t>(std::max(centre - half, 1));
  }
  PlaceCursor(row, column);
  WriteText(text);
}

void Pause(int16_t seconds) {
  constexpr auto kDay = static_cast<float>(kSecondsPerDay);
  float target = TimeOfDay() + static_cast<float>(seconds);
  if (target > kDay - 0.1F) {
    target -= kDay;
    while (TimeOfDay() > 1.0F) {
    }
  }
  while (TimeOfDay() < target) {
  }
}

void Alert() {
  Tone(1000, 1.0F);
  Tone(1500, 1.0F);
  Tone(600, 1.0F);
}

}  // namespace mopkit
