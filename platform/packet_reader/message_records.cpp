/*
 * Runs a small state machine over the byte stream, buffering no more than one 128-byte header.
 * Feeding alternates between filling that header and skipping the records its block count covers;
 * the position is kept in fields between calls, so a piece may end anywhere. The final verdict is
 * read from those same fields.
 */
#include "platform/packet_reader/message_records.h"

#include <algorithm>
#include <optional>
#include <string_view>

namespace mopkit {

namespace {

constexpr size_t kBlockCountAt = 116;
constexpr size_t kBlockCountSize = 6;

// The block count field trimmed of spaces: digits only, not zero.
std::optional<uint64_t> BlockCount(
    const std::array<unsigned char, MessageRecords::kRecordSize>& header) {
  std::string_view field(reinterpret_cast<const char*>(header.data()) + kBlockCountAt,
                         kBlockCountSize);
  const size_t start = field.find_first_not_of(' ');
  if (start == std::string_view::npos) return std::nullopt;
  field = field.substr(start, field.find_last_not_of(' ') - start + 1);
  // Six digits at most, so the value stays within 999999 and neither it nor the byte count made
  // from it can overflow.
  uint64_t blocks = 0;
  for (const char c : field) {
    if (c < '0' || c > '9') return std::nullopt;
    blocks = blocks * 10 + static_cast<uint64_t>(c - '0');
  }
  if (blocks == 0) return std::nullopt;
  return blocks;
}

}  // namespace

bool MessageRecords::feed(std::span<const unsigned char> bytes) {
  while (!bytes.empty() && !damaged_) {
    if (skip_left_ > 0) {
      const size_t skipped = static_cast<size_t>(std::min<uint64_t>(skip_left_, bytes.size()));
      skip_left_ -= skipped;
      bytes = bytes.subspan(skipped);
      // The message counts only once its last byte has been skipped, however many pieces that
      // took.
      if (skip_left_ == 0 && in_message_) {
        in_message_ = false;
        ++messages_;
      }
      continue;
    }
    const size_t taken = std::min(kRecordSize - header_filled_, bytes.size());
    std::copy_n(bytes.begin(), taken,
                header_.begin() + static_cast<std::ptrdiff_t>(header_filled_));
    header_filled_ += taken;
    bytes = bytes.subspan(taken);
    if (header_filled_ < kRecordSize) break;
    header_filled_ = 0;
    if (!packet_header_seen_) {
      packet_header_seen_ = true;
      continue;
    }
    const std::optional<uint64_t> blocks = BlockCount(header_);
    if (!blocks) {
      damaged_ = true;
      break;
    }
    // The header is itself one record: a count of 3 leaves 2 * 128 = 256 bytes to skip, and a
    // count of 1 completes the message at once.
    skip_left_ = (*blocks - 1) * kRecordSize;
    if (skip_left_ == 0) {
      ++messages_;
    } else {
      in_message_ = true;
    }
  }
  return !damaged_;
}

PacketContents::Count MessageRecords::count() const {
  // Damage is tested first, because a refused block count leaves the other fields looking like a
  // clean end.
  if (damaged_) return PacketContents::Count::kDamaged;
  if (!packet_header_seen_ || header_filled_ > 0 || in_message_) {
    return PacketContents::Count::kCutShort;
  }
  return PacketContents::Count::kComplete;
}

}  // namespace mopkit
