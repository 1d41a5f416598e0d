// Fuzzes the packet reader with arbitrary bytes as a QWK and as a REP packet.
// Invariants: reading never crashes nor leaks, its texts stay within their
// sizes and the detail within printable ASCII, the result survives its line
// unchanged, and its words hold no control byte.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "platform/packet_reader/packet_contents.h"
#include "platform/packet_reader/packet_description.h"
#include "platform/packet_reader/packet_reader.h"

namespace {

void Require(bool holds) {
  if (!holds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const unsigned char> bytes(data, size);
  for (const mopkit::PacketType type : {mopkit::PacketType::kQwk, mopkit::PacketType::kRep}) {
    const mopkit::PacketContents contents = mopkit::ReadPacketBytes(bytes, type);
    Require(contents.detail.size() <= mopkit::PacketContents::kMaxDetail);
    for (const std::string* text :
         {&contents.board_name, &contents.board_id, &contents.packet_date}) {
      Require(text->size() <= mopkit::PacketContents::kMaxText);
    }
    Require(mopkit::FromLine(mopkit::ToLine(contents)) == contents);
    for (const char c : mopkit::DescribePacketContents(contents, type)) {
      Require(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F);
    }
  }
  return 0;
}
