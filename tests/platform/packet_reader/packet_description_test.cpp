/*
 * Pins the exact text DescribePacketContents makes of a PacketContents value. No archive is opened
 * here: Qwk and Rep build filled-in values by hand, and the table passes each one to the describer
 * with a packet type and compares the whole sentence. Two further tests put raw PC bytes and an
 * overlong name through the same call, to fix how they are turned into UTF-8 and where the name is
 * cut.
 */
#include "platform/packet_reader/packet_description.h"

#include <gtest/gtest.h>

#include <string>

namespace mopkit {
namespace {

using Count = PacketContents::Count;
using Verdict = PacketContents::Verdict;

PacketContents Qwk(uint64_t messages, Count count = Count::kComplete) {
  return {.verdict = Verdict::kRead,
          .board_name = "MY BBS",
          .board_id = "MYBBS",
          .packet_date = "01-02-2024,10:00:00",
          .messages = messages,
          .count = count};
}

// Name and date stay empty, since a reply packet yields only the ID, taken from the stem of its
// .MSG entry.
PacketContents Rep(uint64_t replies, Count count = Count::kComplete) {
  return {.verdict = Verdict::kRead, .board_id = "MYBBS", .messages = replies, .count = count};
}

struct DescriptionCase {
  const char* what;
  PacketContents contents;
  PacketType type;
  std::string description;
};

TEST(DescribePacketContents, SaysWhatThePacketHoldsOrWhyItCouldNotBeRead) {
  // The date is shown up to its comma, so "01-02-2024,10:00:00" gives 01-02-2024, and only a count
  // of exactly 1 takes the singular.
  const DescriptionCase cases[] = {
      {"read", Qwk(3), PacketType::kQwk, "MY BBS (MYBBS), 01-02-2024, 3 messages"},
      {"one message", Qwk(1), PacketType::kQwk, "MY BBS (MYBBS), 01-02-2024, 1 message"},
      {"no messages", Qwk(0), PacketType::kQwk, "MY BBS (MYBBS), 01-02-2024, 0 messages"},
      {"no MESSAGES.DAT", Qwk(0, Count::kMissing), PacketType::kQwk,
       "MY BBS (MYBBS), 01-02-2024, no MESSAGES.DAT"},
      {"cut short", Qwk(3, Count::kCutShort), PacketType::kQwk,
       "MY BBS (MYBBS), 01-02-2024, 3 messages counted, MESSAGES.DAT cut short"},
      {"damaged count", Qwk(3, Count::kDamaged), PacketType::kQwk,
       "MY BBS (MYBBS), 01-02-2024, 3 messages counted, MESSAGES.DAT damaged"},
      {"budget", Qwk(5000, Count::kBudget), PacketType::kQwk,
       "MY BBS (MYBBS), 01-02-2024, at least 5000 messages"},
      {"ID alone",
       {.verdict = Verdict::kRead, .board_id = "MYBBS", .messages = 2},
       PacketType::kQwk,
       "MYBBS, 2 messages"},
      {"name alone, spaces dropped",
       {.verdict = Verdict::kRead, .board_name = "  MY BBS  ", .packet_date = " ", .messages = 2},
       PacketType::kQwk,
       "MY BBS, 2 messages"},
      {"replies", Rep(2), PacketType::kRep, "replies to MYBBS, 2 replies"},
      {"one reply", Rep(1), PacketType::kRep, "replies to MYBBS, 1 reply"},
      {"replies cut short", Rep(1, Count::kCutShort), PacketType::kRep,
       "replies to MYBBS, 1 reply counted, MYBBS.MSG cut short"},
      {"not an archive",
       {.verdict = Verdict::kNotArchive},
       PacketType::kQwk,
       "not a ZIP or LHA archive"},
      {"damaged",
       {.verdict = Verdict::kDamaged, .detail = "Truncated ZIP file data"},
       PacketType::kQwk,
       "damaged archive: Truncated ZIP file data"},
      {"damaged, a hostile detail",
       {.verdict = Verdict::kDamaged, .detail = "a\x1b[2Jb\xe3"},
       PacketType::kRep,
       "damaged archive: a?[2Jb?"},
      {"unsupported",
       {.verdict = Verdict::kUnsupportedMethod},
       PacketType::kQwk,
       "compression method not supported"},
      {"no CONTROL.DAT", {.verdict = Verdict::kNoControl}, PacketType::kQwk, "no CONTROL.DAT"},
      {"no replies",
       {.verdict = Verdict::kNoReplies},
       PacketType::kRep,
       "no replies (no .MSG entry)"},
      {"unreadable", {.verdict = Verdict::kUnreadable}, PacketType::kRep, "could not be read"},
  };
  for (const DescriptionCase& c : cases) {
    EXPECT_EQ(DescribePacketContents(c.contents, c.type), c.description) << c.what;
  }
}

TEST(DescribePacketContents, ShowsThePacketsBytesAsThePcsGlyphs) {
  PacketContents contents = Qwk(3);
  contents.board_name = "\x01 MY\x1B BBS \xE3\x7F\x00";
  // Assigning from a literal stops at its first zero byte, so the NUL that belongs inside the name
  // has to be pushed on its own.
  contents.board_name.push_back('\0');
  contents.board_name += "\x07!";
  contents.board_id = "\x0D\x0A";
  const std::string description = DescribePacketContents(contents, PacketType::kQwk);
  // Position 0 means the description starts with this text. How the later bytes look is left open;
  // the loop below only demands that none comes out as a control character.
  EXPECT_EQ(description.find("\u263A MY\u2190 BBS \u03C0"), 0u) << description;
  for (const char c : description) {
    // Bytes of a multi-byte UTF-8 character are 0x80 or above. Where char is signed they would be
    // negative and count as below 0x20 without the cast.
    EXPECT_FALSE(static_cast<unsigned char>(c) < 0x20 || c == 0x7F) << description;
  }
}

TEST(DescribePacketContents, CutsTheBoardNameToSixtyWholeCharacters) {
  PacketContents contents = Qwk(3);
  // Each of these 128 bytes becomes a two-byte character. The limit counts characters, so 60 of
  // them, 120 bytes, must remain and none may be split.
  contents.board_name = std::string(128, '\xE3');
  std::string sixty;
  for (int i = 0; i < 60; ++i) sixty += "\u03C0";
  EXPECT_EQ(DescribePacketContents(contents, PacketType::kQwk),
            sixty + " (MYBBS), 01-02-2024, 3 messages");
}

}  // namespace
}  // namespace mopkit
