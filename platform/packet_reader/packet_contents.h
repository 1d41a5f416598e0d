#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace mopkit {

enum class PacketType { kQwk, kRep };

// What reading a packet found out: whether it could be read and, when it
// could, the board it comes from and how many messages it holds.
struct PacketContents {
  enum class Verdict {
    kRead,
    kNotArchive,
    kDamaged,
    kUnsupportedMethod,
    kNoControl,  // a QWK packet without CONTROL.DAT
    kNoReplies,  // a REP packet without an <ID>.MSG entry
    kUnreadable,
  };
  enum class Count {
    kComplete,
    kMissing,   // no MESSAGES.DAT
    kCutShort,  // the file ends inside a message or is not a whole number of records
    kDamaged,   // a block count of 0 or not a number
    kBudget,    // reading stopped at the inflate or time budget
  };

  Verdict verdict = Verdict::kUnreadable;
  // For kDamaged, libarchive's reason: printable ASCII only, at most kMaxDetail bytes.
  std::string detail;
  // Only kRead fills the fields below. The texts are the packet's own code
  // page 437 bytes as found, at most kMaxText bytes each; a REP packet has
  // only board_id, the stem of its .MSG entry's name.
  std::string board_name;
  std::string board_id;
  std::string packet_date;
  uint64_t messages = 0;  // whole messages counted (replies, for a REP packet)
  Count count = Count::kComplete;

  static constexpr size_t kMaxDetail = 80;
  static constexpr size_t kMaxText = 128;

  bool operator==(const PacketContents&) const = default;
};

// The contents as one line without its newline, for a pipe between a reader
// process and one that must not trust it: a version, the enums by name and
// the texts in hex, so that no byte of the packet appears as itself.
std::string ToLine(const PacketContents& contents);

// The contents of a line that ToLine could have made, nothing else: a wrong
// version, an unknown name, malformed hex, a text too long or holding what
// ToLine never writes, an extra field or stray byte all give nullopt.
std::optional<PacketContents> FromLine(std::string_view line);

}  // namespace mopkit
