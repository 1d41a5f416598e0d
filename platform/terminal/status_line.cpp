#include "platform/terminal/status_line.h"

#include <algorithm>

#include "platform/terminal/cell_width.h"
#include "platform/terminal/escape_sequences.h"

namespace mopkit {

namespace {

constexpr std::string_view kEllipsis = "\u2026";

// An erase of what a row of `text` leaves over: none where it fills the row,
// as the cursor then stands on its last cell, which an erase would take.
std::string RestOfRowErased(std::string_view text, int columns) {
  return CellsOf(text) < columns ? EraseToLineEnd() : std::string();
}

}  // namespace

std::string FitStatusLine(const StatusLine& line, int columns) {
  const int width = std::max(columns, 0);
  std::string text = line.mode;
  if (!line.note.empty()) text += std::string(kRowSeparator) + line.note;
  const int used = CellsOf(text) + CellsOf(kRowSeparator);
  // Room for the directory's first and last characters at least.
  const int room = std::max(width - used, 0);
  const int length = CellsOf(line.directory);
  if (length == 0 || (length > room && room < 3)) return std::string(FirstCells(text, width));
  text += kRowSeparator;
  if (length <= room) return text + line.directory;
  // The end names the directory; the start says where it is.
  const int kept = room - 1;
  const std::string_view head = FirstCells(line.directory, kept / 2);
  text += head;
  text += kEllipsis;
  text += LastCells(line.directory, kept - CellsOf(head));
  return text;
}

std::string FitPacketRow(std::string_view packet, std::string_view tagged, int columns) {
  const int width = std::max(columns, 0);
  const int tail = CellsOf(tagged) + CellsOf(kRowSeparator);
  if (tail > width) return std::string(FirstCells(tagged, width));
  const int room = width - tail;
  std::string text;
  if (CellsOf(packet) <= room) {
    text = packet;
  } else if (room >= 2) {
    text = std::string(FirstCells(packet, room - 1)) + std::string(kEllipsis);
  }
  if (text.empty()) return std::string(tagged);
  return text + std::string(kRowSeparator) + std::string(tagged);
}

std::string RowBytes(int row, std::string_view text, int columns) {
  return "\x1b"
         "7" +
         CursorToRow(row) + Sgr({0}) + std::string(text) + RestOfRowErased(text, columns) +
         "\x1b"
         "8";
}

std::string RowUpdateBytes(int row, std::string_view before, std::string_view after, int columns) {
  if (before == after) return {};
  const auto common = static_cast<size_t>(
      std::mismatch(before.begin(), before.end(), after.begin(), after.end()).first -
      before.begin());
  // The first cell that differs, whole, with the marks that combine in it.
  const size_t from = std::min(CellStartAt(before, common), CellStartAt(after, common));
  const std::string_view old_rest = before.substr(from);
  std::string_view changed = after.substr(from);
  const bool same_width = CellsOf(before) == CellsOf(after);
  if (same_width) {
    // What follows the last change stands in the same cells: it stays.
    auto same = static_cast<size_t>(
        std::mismatch(old_rest.rbegin(), old_rest.rend(), changed.rbegin(), changed.rend()).first -
        old_rest.rbegin());
    const auto whole = [&](std::string_view text) {
      return CellStartAt(text, text.size() - same) == text.size() - same;
    };
    while (same > 0 && !(whole(old_rest) && whole(changed))) --same;
    changed.remove_suffix(same);
  }
  std::string bytes =
      "\x1b"
      "7" +
      CursorPosition(row, CellsOf(after.substr(0, from)) + 1) + Sgr({0}) + std::string(changed);
  // Only what reached beyond the new text's end is left over to erase.
  if (CellsOf(before) > CellsOf(after)) bytes += RestOfRowErased(after, columns);
  return bytes +
         "\x1b"
         "8";
}

}  // namespace mopkit
