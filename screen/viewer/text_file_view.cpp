#include "screen/viewer/text_file_view.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "biosutil/file_attributes.h"
#include "platform/program/text_files.h"
#include "screen/text_view.h"

namespace mopkit {

void ReadLines(const std::string& file_name, int16_t& count, std::vector<std::string>& lines) {
  count = 0;
  const auto capacity =
      static_cast<int16_t>(std::clamp<size_t>(lines.size(), 1, size_t{INT16_MAX} + 1) - 1);
  int16_t found = 0;
  FileExists(file_name, found);
  if (found == 0 || capacity < 1) return;

  const int file = FreeFileNumber();
  OpenForReading(file_name, file);
  // An empty file, or one that cannot be opened (a directory), has no line
  // at all rather than one empty line.
  if (!AtEnd(file)) {
    for (int16_t line = 1; line <= capacity; ++line) {
      auto text = ReadLine(file);
      // A failed read cuts the file short after the lines read before it.
      if (!text) {
        count = static_cast<int16_t>(-count);
        break;
      }
      lines[static_cast<size_t>(line)] = std::move(*text);
      count = line;
      if (AtEnd(file)) break;
    }
    if (count == capacity && !AtEnd(file)) count = static_cast<int16_t>(-count);
  }
  CloseFile(file);
}

void ViewTextFile(const std::string& file_name, int16_t capacity, int16_t top, int16_t left,
                  int16_t text_colour, int16_t frame_colour, int16_t background, int16_t box_style,
                  int16_t& count, int16_t& visible, int16_t width, const std::string& title,
                  int16_t mode) {
  count = 0;
  if (capacity < 1) return;
  std::vector<std::string> lines(static_cast<size_t>(capacity) + 1);
  ReadLines(file_name, count, lines);
  // A single entry that could not hold the whole file would show nothing but
  // its row of asterisks.
  if (count == 0 || count == -1) return;

  const auto shown = static_cast<int16_t>(std::abs(count));
  if (count < 0)
    lines[static_cast<size_t>(shown)] =
        std::string(static_cast<size_t>(std::max<int16_t>(width, 0)), '*');
  TextView(top, left, text_colour, frame_colour, background, box_style, shown, visible, width,
           lines, title, mode);
}

}  // namespace mopkit
