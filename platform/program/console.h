#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/pc_keys.h"

namespace mopkit {

// Console output on the installed machine's text screen; rows and columns 1-based.
void SetColours(int foreground, int background);
void ClearScreen();
void PlaceCursor(int row, int column);
void PlaceCursor(int row, int column, bool visible, int start_line, int end_line);
// Every byte shows as its glyph; past the last column the text goes on in the
// next row, and past the last cell the screen scrolls up a line.
void WriteText(std::string_view text);
void WriteLine(std::string_view text);
uint8_t CellAttribute(int row, int column);

// Keyboard: the empty text, one character, or NUL and the scan code.
std::string PollKey();
// The next key, waiting for it as the BIOS's waiting read does.
PcKey WaitKey();

// Clock, speaker and process.
float TimeOfDay();  // seconds since midnight, in steps of one timer tick
void Tone(int hertz, float ticks);
std::string CommandTail();  // leading blanks removed, letters upper-cased
[[noreturn]] void EndProgram();

// Observation points for the host (see Host): they change nothing the
// program sees.
void ObserveListBar(int item, const std::string& tags);
void ObservePacketList(const std::vector<std::string>& paths, bool table_full);

}  // namespace mopkit
