#include "platform/packet_reader/message_records.h"

#include <gtest/gtest.h>

#include <span>
#include <string>

#include "tests/support/packet_fixtures.h"

namespace mopkit {
namespace {

using Count = PacketContents::Count;
using test_support::MessageHeader;
using test_support::MessagesDat;

std::span<const unsigned char> Bytes(std::string_view text) {
  return {reinterpret_cast<const unsigned char*>(text.data()), text.size()};
}

// A header, a message split across the pieces and a record cut by them: the
// count must not depend on where libarchive's blocks happen to end.
TEST(MessageRecords, CountsTheSameWhateverThePiecesTheFileComesIn) {
  const std::string file = MessagesDat({1, 2, 5, 1}) + MessageHeader("3");
  for (const size_t piece : {size_t{1}, size_t{7}, size_t{128}, size_t{129}, file.size()}) {
    MessageRecords records;
    for (size_t at = 0; at < file.size(); at += piece) {
      records.feed(Bytes(std::string_view(file).substr(at, piece)));
    }
    EXPECT_EQ(records.messages(), 4u) << "pieces of " << piece;
    EXPECT_EQ(records.count(), Count::kCutShort) << "pieces of " << piece;
  }
}

TEST(MessageRecords, StopsTakingBytesAtADamagedBlockCount) {
  MessageRecords records;
  EXPECT_FALSE(records.feed(Bytes(MessagesDat({2}) + MessageHeader("x") + MessagesDat({1}))));
  EXPECT_FALSE(records.feed(Bytes(MessagesDat({1}))));
  EXPECT_EQ(records.messages(), 1u);
  EXPECT_EQ(records.count(), Count::kDamaged);
}

}  // namespace
}  // namespace mopkit
