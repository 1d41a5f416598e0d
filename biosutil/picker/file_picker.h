#pragma once

#include <cstdint>
#include <string>

#include "biosutil/directory_scan.h"

namespace mopkit {

// Line layouts of the picker: the columns of each line and its heading.
inline constexpr int16_t kLayoutNameSize = 1;
inline constexpr int16_t kLayoutNameSizeDateTime = 2;
inline constexpr int16_t kLayoutNameSizeDateTimeAttr = 3;
// Any other layout value lists names only.

// Shows table rows 1 onward (up to the first empty name, at most 255) in a
// tag list, one line per row in the chosen layout, with the layout's heading
// as the frame's title; position i of the returned tags stands for table row
// i. A table whose row 1 has no name shows nothing and leaves cursor and tags
// as they were. The other arguments are the tag list's.
void PickFiles(int16_t top, int16_t left, int16_t item_colour, int16_t frame_colour,
               int16_t background, int16_t box_style, int16_t layout, int16_t& visible,
               const FileTable& table, int16_t& cursor, std::string& tags);

}  // namespace mopkit
