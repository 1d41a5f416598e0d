#pragma once

#include <string>

#include "platform/packet_reader/packet_contents.h"

namespace mopkit {

// What a packet holds in a few UTF-8 words, e.g. "MY BBS (MYBBS), 01-02-2024,
// 3 messages" or "replies to MYBBS, 2 replies", or why it could not be read.
// The packet's own texts are shown glyph for glyph as the PC shows code page
// 437, so no control character comes through; spaces around them are dropped,
// the board name is cut to kMaxShownName characters, the ID and the date (its
// part before any comma, the time left out) to kMaxShownField.
std::string DescribePacketContents(const PacketContents& contents, PacketType type);

inline constexpr size_t kMaxShownName = 60;
inline constexpr size_t kMaxShownField = 20;

}  // namespace mopkit
