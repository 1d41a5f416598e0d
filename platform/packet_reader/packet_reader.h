#pragma once

#include <chrono>
#include <cstdint>
#include <span>

#include "platform/packet_reader/packet_contents.h"

namespace mopkit {

// How much a packet may cost to read: the bytes of entry data inflated across
// the whole archive and the process's CPU time since the reading began
// (checked between pieces of data, so a little more may be spent). Entries
// that are passed over are skipped by libarchive unread, outside the byte
// count; only the time limit (and the caller's own limits) bounds those.
struct ReadBudget {
  uint64_t inflated_bytes = uint64_t{64} << 20;
  std::chrono::milliseconds cpu{500};
};

// Reads a QWK or REP packet, a ZIP or LHA archive, as a stream from `fd`
// (with read(2), no seeking; nothing is extracted anywhere). Entry names are
// matched without their directories and in any case; entries may come in any
// order. A QWK packet's board comes from the first 4 KiB of CONTROL.DAT and
// its count from MESSAGES.DAT; a REP packet's board is the stem of its first
// .MSG entry, whose replies are counted the same way. When the budget runs
// out the count is kBudget, with what had been counted by then: at most the
// messages that lie within the budget's bytes.
PacketContents ReadPacket(int fd, PacketType type, ReadBudget budget = {});

// The same for a packet already in memory.
PacketContents ReadPacketBytes(std::span<const unsigned char> bytes, PacketType type,
                               ReadBudget budget = {});

}  // namespace mopkit
