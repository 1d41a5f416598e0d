/*
 * Gives the program its text screen, keyboard, clock, speaker and end of run, each acting on the
 * installed machine or its host, so a machine must be installed before any call. Output writes
 * character and attribute bytes straight into video memory and moves the machine's cursor, in the
 * text attribute that SetColours last set. The public functions that move the cursor mark it
 * changed once they are done; NewLine leaves that to its callers.
 */
#include "platform/program/console.h"

#include <algorithm>
#include <cstdlib>

#include "platform/core/cp437.h"
#include "platform/core/pc_clock.h"
#include "platform/core/pc_colours.h"
#include "platform/pc/pc.h"

namespace mopkit {

namespace {

// Each cell takes two bytes: on 80 columns, row 2, column 3 lies at (80 + 2) * 2 = 164.
uint16_t CellOffset(const Machine& machine, int row, int column) {
  return static_cast<uint16_t>(((row - 1) * machine.columns() + (column - 1)) * 2);
}

void StoreCell(Machine& machine, int row, int column, uint8_t character, uint8_t attribute) {
  const uint16_t offset = CellOffset(machine, row, column);
  machine.memory().write8(machine.video_segment(), offset, character);
  machine.memory().write8(machine.video_segment(), static_cast<uint16_t>(offset + 1), attribute);
}

void ScrollUpOneLine(Machine& machine) {
  const int columns = machine.columns();
  // Goes from top to bottom, so each row is read before the copy overwrites it.
  for (int row = 1; row < kScreenRows; ++row) {
    for (int column = 1; column <= columns; ++column) {
      StoreCell(machine, row, column, machine.cell_char(row + 1, column),
                machine.cell_attr(row + 1, column));
    }
  }
  for (int column = 1; column <= columns; ++column) {
    StoreCell(machine, kScreenRows, column, ' ', machine.text_attribute());
  }
}

void NewLine(Machine& machine) {
  auto& cursor = machine.cursor();
  cursor.column = 1;
  // Also catches a cursor placed below the screen, which ends on the last row after the scroll.
  if (cursor.row >= kScreenRows) {
    ScrollUpOneLine(machine);
    cursor.row = kScreenRows;
  } else {
    ++cursor.row;
  }
}

}  // namespace

void SetColours(int foreground, int background) {
  TheMachine().set_text_attribute(TextAttribute(foreground, background));
}

void ClearScreen() {
  auto& machine = TheMachine();
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int column = 1; column <= machine.columns(); ++column) {
      StoreCell(machine, row, column, ' ', machine.text_attribute());
    }
  }
  // Only the position is reset; the cursor's visibility and shape stay as they were.
  machine.cursor().row = 1;
  machine.cursor().column = 1;
  machine.mark_cursor_changed();
}

void PlaceCursor(int row, int column) {
  auto& machine = TheMachine();
  machine.cursor().row = row;
  machine.cursor().column = column;
  machine.mark_cursor_changed();
}

void PlaceCursor(int row, int column, bool visible, int start_line, int end_line) {
  auto& machine = TheMachine();
  machine.cursor() = {row, column, visible, start_line, end_line};
  machine.mark_cursor_changed();
}

void WriteText(std::string_view text) {
  auto& machine = TheMachine();
  auto& cursor = machine.cursor();
  for (const char byte : text) {
    // A cursor placed off the screen writes nothing there; it moves on as if it had.
    if (cursor.row >= 1 && cursor.row <= kScreenRows && cursor.column >= 1 &&
        cursor.column <= machine.columns()) {
      StoreCell(machine, cursor.row, cursor.column, static_cast<uint8_t>(byte),
                machine.text_attribute());
    }
    // The wrap follows at once after the last column: 80 bytes from column 1 on an 80-column
    // screen leave the cursor on the next row, and WriteLine then moves down one more.
    if (++cursor.column > machine.columns()) NewLine(machine);
  }
  machine.mark_cursor_changed();
}

void WriteLine(std::string_view text) {
  WriteText(text);
  NewLine(TheMachine());
  TheMachine().mark_cursor_changed();
}

uint8_t CellAttribute(int row, int column) { return TheMachine().cell_attr(row, column); }

std::string PollKey() { return TheMachine().host().poll_key(); }

PcKey WaitKey() { return PcKey(TheMachine().host().wait_key()); }

float TimeOfDay() {
  // The remainder keeps a count that has run past midnight within one day.
  const uint32_t ticks = TheMachine().host().clock_ticks() % kTicksPerDay;
  return static_cast<float>(static_cast<double>(ticks) * kSecondsPerDay / kTicksPerDay);
}

void Tone(int hertz, float ticks) { TheMachine().host().tone(hertz, ticks); }

std::string CommandTail() {
  std::string tail = TheMachine().config().command_tail;
  // With nothing but blanks find_first_not_of gives npos, and the min turns that into erasing the
  // whole text.
  tail.erase(0, std::min(tail.find_first_not_of(' '), tail.size()));
  return UpperAscii(tail);
}

void ObserveListBar(int item, const std::string& tags) { TheMachine().host().list_bar(item, tags); }

void ObservePacketList(const std::vector<std::string>& paths, bool table_full) {
  TheMachine().host().packet_list(paths, table_full);
}

void EndProgram() {
  TheMachine().host().end_program();
  std::abort();  // a host's end never returns
}

}  // namespace mopkit
