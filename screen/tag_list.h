#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace mopkit {

// A framed list of items 1 to count (items[0] unused), visible rows at a time,
// with a cursor bar moved by Up, Down, Home, End, PgUp and PgDn, and a
// position marker beside the rows. When tags comes in as "Y" (either case),
// Space (or any extended key with scan code 32, such as Alt+D) tags and
// untags the item under the bar. Enter returns the cursor item and, in tags,
// one "1" or "0" per item.
//
// Visible is lowered to count (at least 1), and the caller's variable gets
// the value used. A count below 1 shows nothing and returns at once with
// cursor 0 and empty tags.
void TagList(int16_t top, int16_t left, int16_t item_colour, int16_t frame_colour,
             int16_t background, int16_t box_style, int16_t count, int16_t& visible, int16_t width,
             const std::vector<std::string>& items, const std::string& title, int16_t& cursor,
             std::string& tags);

}  // namespace mopkit
