#include "screen/screen_writer.h"

#include <algorithm>
#include <cstdlib>

#include "platform/core/machine.h"
#include "platform/core/pc_clock.h"
#include "platform/core/pc_colours.h"
#include "platform/core/pc_screen.h"
#include "platform/program/console.h"
#include "platform/program/hardware.h"

namespace mopkit {

namespace {

constexpr uint16_t kMonochromeBits = 0x30;
constexpr uint8_t kRetraceBit = 0x01;

// Waits for the start of the next retrace: out of any retrace under way, then
// into the next one.
void WaitForRetrace(uint16_t status_port) {
  // Without this loop a call made late in a retrace would return with hardly any of it left.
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
  // Two bytes per cell: row 2, column 3 on an 80-column screen gives (80 + 2) * 2 = 164.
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
  // An interrupt between a wait and its write could use up the retrace, so they stay off until the
  // whole text is out.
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

// Moves column to 1 when the left part is cut: "ABCDEF" at column -2 loses three characters and
// leaves "DEF". The result points into the caller's text, so that text must outlive it.
std::string_view PartOnScreen(int16_t row, int16_t& column, std::string_view text) {
  if (row < 1 || row > kScreenRows || column > kScreenColumns) return {};
  if (column < 1) {
    text.remove_prefix(std::min(static_cast<size_t>(1 - column), text.size()));
    column = 1;
  }
  return text.substr(0, static_cast<size_t>(kScreenColumns - column + 1));
}

void FastWriteOnScreen(const std::string& text, int16_t row, int16_t column, int16_t attribute) {
  const std::string_view part = PartOnScreen(row, column, text);
  if (!part.empty()) FastWrite(std::string(part), row, column, attribute);
}

void ShowTextOnScreen(int16_t row, int16_t column, int16_t foreground, int16_t background,
                      std::string_view text) {
  std::string_view part = PartOnScreen(row, column, text);
  if (part.empty()) return;
  if (row == kScreenRows && column + static_cast<int>(part.size()) - 1 == kScreenColumns) {
    FastWrite(std::string(1, part.back()), row, kScreenColumns,
              TextAttribute(foreground, background));
    part.remove_suffix(1);
  }
  // Column is at least 1 after the cut, so ShowText does not take it as a request to centre. The
  // part may be empty here if the last cell was all there was.
  ShowText(row, column, foreground, background, std::string(part));
}

void ShowText(int16_t row, int16_t& column, int16_t foreground, int16_t background,
              const std::string& text) {
  SetColours(foreground, background);
  const auto half = static_cast<int16_t>(text.size() / 2);
  if (column <= 0) {
    // A negative column names the centre: -60 with ten characters starts at 55, and the start is
    // written back to the caller.
    const int16_t centre =
        column == 0 ? int16_t{kCentreColumn} : static_cast<int16_t>(std::abs(column));
    // A text too long to centre starts at column 1 rather than off the screen.
    column = static_cast<int16_t>(std::max(centre - half, 1));
  }
  PlaceCursor(row, column);
  WriteText(text);
}

void Pause(int16_t seconds) {
  constexpr auto kDay = static_cast<float>(kSecondsPerDay);
  float target = TimeOfDay() + static_cast<float>(seconds);
  // Handles a pause that runs past midnight. Five seconds from 86398 gives 86403, which becomes 3;
  // the clock still reads more than that, so the pause would end at once without first waiting for
  // the reading to drop to 1 or less.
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
