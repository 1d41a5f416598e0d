#include "biosutil/picker/file_picker.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <string_view>
#include <vector>

#include "biosutil/size_units.h"
#include "screen/tag_list.h"

namespace mopkit {

namespace {

constexpr size_t kMostLines = 255;
constexpr size_t kSizeField = 7;
constexpr std::string_view kGap = "  ";

struct Layout {
  int16_t width;
  std::string_view title;
};

Layout LayoutFor(int16_t layout) {
  switch (layout) {
    case kLayoutNameSize:
      return {21, "[FileName  -  Size]"};
    case kLayoutNameSizeDateTime:
      return {45, "[FileName  -   Size   -   Date   -   Time]"};
    case kLayoutNameSizeDateTimeAttr:
      return {53, "[FileName  -   Size   -   Date   -   Time  -   Attr]"};
    default:
      // The 12-character name with two blanks that the list pads on.
      return {14, "[FileName]"};
  }
}

// The largest size the DOS kernel reports: a larger file arrives as this.
constexpr uint64_t kCappedSize = 2'147'483'647;

std::string RightAligned(const std::string& text) {
  return std::string(kSizeField - std::min(text.size(), kSizeField), ' ') + text;
}

// The kernel's cap stands for every larger size too, so it must not pass
// for a size of its own.
std::string SizeText(uint64_t bytes) {
  if (bytes >= kCappedSize) return ">" + std::to_string(kCappedSize >> 20) + "M";
  return SizeInUnits(bytes);
}

// The size in seven columns, or the kind of entry for directories and volume
// labels. A cell that is not a number (the scan writes none) shows as "?".
std::string SizeField(const FileTableRow& row) {
  const std::string& letters = row[kFileTableAttributes];
  if (letters.find('V') != std::string::npos) return "  <VOL>";
  if (letters.find('D') != std::string::npos) return "  <DIR>";
  const std::string_view size = row[kFileTableSize];
  const std::string_view digits = size.substr(std::min(size.find_first_not_of(' '), size.size()));
  uint64_t bytes = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), bytes);
  if (digits.empty() || end != digits.data() + digits.size()) return RightAligned("?");
  // Too many digits for any counter is larger than the cap as well.
  return RightAligned(error == std::errc() ? SizeText(bytes) : SizeText(kCappedSize));
}

std::string LineFor(const FileTableRow& row, int16_t layout) {
  std::string line = row[kFileTableName];
  if (layout < kLayoutNameSize || layout > kLayoutNameSizeDateTimeAttr) return line;
  line.append(kGap).append(SizeField(row));
  if (layout == kLayoutNameSize) return line;
  line.append(kGap).append(row[kFileTableDate]).append(kGap).append(row[kFileTableTime]);
  if (layout == kLayoutNameSizeDateTime) return line;
  return line.append(kGap).append(row[kFileTableAttributes]);
}

}  // namespace

void PickFiles(int16_t top, int16_t left, int16_t item_colour, int16_t frame_colour,
               int16_t background, int16_t box_style, int16_t layout, int16_t& visible,
               const FileTable& table, int16_t& cursor, std::string& tags) {
  // The lines count from 1, as the table's rows and the tags do.
  std::vector<std::string> lines(1);
  for (size_t row = 1; row < table.size() && lines.size() <= kMostLines; ++row) {
    if (table[row][kFileTableName].empty()) break;
    lines.push_back(LineFor(table[row], layout));
  }
  const auto count = static_cast<int16_t>(lines.size() - 1);
  if (count == 0) return;

  visible = std::min(visible, count);
  const Layout chosen = LayoutFor(layout);
  TagList(top, left, item_colour, frame_colour, background, box_style, count, visible, chosen.width,
          lines, std::string(chosen.title), cursor, tags);
}

}  // namespace mopkit
