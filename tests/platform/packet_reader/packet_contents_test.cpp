/*
 * Checks the one-line text form of PacketContents from both sides. Values turned into a line by
 * ToLine must come back equal from FromLine, and lines that differ from that form even slightly
 * must be refused. Together they hold the format to one spelling per value, within fixed length
 * limits.
 */
#include "platform/packet_reader/packet_contents.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace mopkit {
namespace {

using Count = PacketContents::Count;
using Verdict = PacketContents::Verdict;

// Takes the range from "from" up to but not including "to". The counter is an int so that it can
// reach 256, which a byte could not.
std::string AllBytes(int from, int to) {
  std::string bytes;
  for (int byte = from; byte < to; ++byte) bytes.push_back(static_cast<char>(byte));
  return bytes;
}

TEST(PacketContentsLine, GivesBackWhatItWasMadeFrom) {
  // The values sit at the limits: 128-byte names covering all byte values between them, the
  // largest 64-bit count and an 80-character detail. A board id of "-" must not be confused with
  // the "-" that marks an empty field.
  const PacketContents cases[] = {
      {},
      {.verdict = Verdict::kRead,
       .board_name = AllBytes(0, 128),
       .board_id = AllBytes(128, 256),
       .packet_date = "01-02-2024,10:00:00",
       .messages = std::numeric_limits<uint64_t>::max(),
       .count = Count::kBudget},
      {.verdict = Verdict::kRead, .board_id = "-", .count = Count::kCutShort},
      {.verdict = Verdict::kDamaged, .detail = std::string(80, '~')},
      {.verdict = Verdict::kDamaged, .detail = "Truncated ZIP file data"},
      {.verdict = Verdict::kNotArchive},
      {.verdict = Verdict::kUnsupportedMethod},
      {.verdict = Verdict::kNoControl, .count = Count::kMissing},
      {.verdict = Verdict::kNoReplies, .count = Count::kDamaged},
  };
  for (const PacketContents& contents : cases) {
    const std::string line = ToLine(contents);
    // Names may contain line breaks and NULs, so none of their raw bytes may reach the line.
    EXPECT_EQ(line.find_first_not_of("0123456789abcdefghijklmnopqrstuvwxyz- "), std::string::npos)
        << line;
    EXPECT_EQ(FromLine(line), contents) << line;
  }
}

TEST(PacketContentsLine, RefusesAnythingToLineWouldNotWrite) {
  const std::string good = "1 read complete 3 - 4d59 4d59 3031";
  // Most cases below are small changes to this line. If it were refused itself, their refusals
  // would prove nothing.
  ASSERT_TRUE(FromLine(good));
  // Two hex digits make a byte, so 258 digits are 129 bytes and 162 are 81, each one past its
  // limit. In the detail cases 0a is a line feed and e3 a byte above ASCII; names may hold both, a
  // detail neither. The NUL case gives its length, 36, because construction from the bare literal
  // would stop at the NUL and yield the good line.
  const struct {
    const char* what;
    std::string line;
  } cases[] = {
      {"empty", ""},
      {"another version", "2 read complete 3 - 4d59 4d59 3031"},
      {"no version", "read complete 3 - 4d59 4d59 3031"},
      {"a field short", "1 read complete 3 - 4d59 4d59"},
      {"a field more", good + " 3031"},
      {"trailing space", good + " "},
      {"trailing newline", good + "\n"},
      {"trailing CR", good + "\r"},
      {"leading space", " " + good},
      {"two spaces", "1 read complete 3  4d59 4d59 3031"},
      {"unknown verdict", "1 READ complete 3 - 4d59 4d59 3031"},
      {"unknown count", "1 read all 3 - 4d59 4d59 3031"},
      {"count as a number", "1 read 0 3 - 4d59 4d59 3031"},
      {"leading zero", "1 read complete 03 - 4d59 4d59 3031"},
      {"signed count", "1 read complete +3 - 4d59 4d59 3031"},
      {"negative count", "1 read complete -3 - 4d59 4d59 3031"},
      {"count past 64 bits", "1 read complete 18446744073709551616 - 4d59 4d59 3031"},
      {"count with junk", "1 read complete 3x - 4d59 4d59 3031"},
      {"odd hex", "1 read complete 3 - 4d5 4d59 3031"},
      {"upper-case hex", "1 read complete 3 - 4D59 4d59 3031"},
      {"not hex", "1 read complete 3 - 4g59 4d59 3031"},
      {"empty mark with more", "1 read complete 3 - -4d 4d59 3031"},
      {"name of 129 bytes", "1 read complete 3 - " + std::string(258, 'a') + " 4d59 3031"},
      {"date of 129 bytes", "1 read complete 3 - 4d59 4d59 " + std::string(258, 'a')},
      {"detail of 81 bytes", "1 damaged complete 0 " + std::string(162, '6') + " - - -"},
      {"detail with a line break", "1 damaged complete 0 410a - - -"},
      {"detail with a high byte", "1 damaged complete 0 41e3 - - -"},
      {"NUL inside", std::string("1 read complete 3 - 4d59 4d59 3031\0", 36)},
  };
  for (const auto& c : cases) EXPECT_FALSE(FromLine(c.line)) << c.what;
}

}  // namespace
}  // namespace mopkit
