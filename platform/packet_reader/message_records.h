#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/packet_reader/packet_contents.h"

namespace mopkit {

// Counts the messages of a MESSAGES.DAT (or a reply packet's .MSG file) fed
// to it piece by piece as it streams by: 128-byte records, the first the
// packet's header, then each message's header giving in the 6 characters at
// offset 116 its length in records, itself included.
class MessageRecords {
 public:
  static constexpr size_t kRecordSize = 128;

  // Takes the next bytes of the file; false once a block count is damaged,
  // after which the rest of the file does not matter.
  bool feed(std::span<const unsigned char> bytes);

  // Whole messages so far: those whose every record has been fed.
  uint64_t messages() const { return messages_; }

  // How the count stands if the file ended here: kDamaged, kCutShort (ended
  // inside a record or a message, or before the packet header was whole) or
  // kComplete.
  PacketContents::Count count() const;

 private:
  std::array<unsigned char, kRecordSize> header_{};
  size_t header_filled_ = 0;
  uint64_t skip_left_ = 0;  // bytes of the current message after its header
  bool in_message_ = false;
  bool packet_header_seen_ = false;
  bool damaged_ = false;
  uint64_t messages_ = 0;
};

}  // namespace mopkit
