/*
 * Turns the contents read from a packet into one short line of text. The verdict picks the path:
 * only a packet that was read goes on to the QWK or REP wording, while the other verdicts give a
 * set phrase, with the reason added for a damaged archive when there is one. Board and date texts
 * are trimmed, cut and converted first, then joined with the count by commas.
 */
#include "platform/packet_reader/packet_description.h"

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/core/cp437.h"

namespace mopkit {

namespace {

using Verdict = PacketContents::Verdict;
using Count = PacketContents::Count;

// Text that is empty or all spaces gives an empty view; otherwise the result points into the
// caller's bytes, which must outlive it.
std::string_view TrimSpaces(std::string_view text) {
  const size_t start = text.find_first_not_of(' ');
  if (start == std::string_view::npos) return {};
  return text.substr(start, text.find_last_not_of(' ') - start + 1);
}

// One glyph per byte, so cutting bytes cuts whole characters.
std::string Shown(std::string_view cp437, size_t limit) {
  cp437 = TrimSpaces(cp437);
  // The second trim drops a space that the cut has left at the end: "AB CD" cut to 3 is "AB ",
  // shown as "AB".
  cp437 = TrimSpaces(cp437.substr(0, limit));
  std::string utf8;
  for (const char c : cp437) utf8 += Cp437ToUtf8(static_cast<uint8_t>(c));
  return utf8;
}

// The reason as a reader should have sanitised it, whoever made the contents.
std::string ShownDetail(std::string_view detail) {
  std::string shown(detail.substr(0, PacketContents::kMaxDetail));
  for (char& c : shown) {
    // Where char is signed, bytes from 0x80 up are negative and the first test catches them; where
    // it is unsigned, the second does.
    if (c < 0x20 || c > 0x7E) c = '?';
  }
  return shown;
}

std::string Counted(uint64_t number, std::string_view one, std::string_view many) {
  return std::to_string(number) + " " + std::string(number == 1 ? one : many);
}

std::string CountPart(const PacketContents& contents, PacketType type, std::string_view file) {
  const std::string_view one = type == PacketType::kQwk ? "message" : "reply";
  const std::string_view many = type == PacketType::kQwk ? "messages" : "replies";
  const std::string counted = Counted(contents.messages, one, many);
  switch (contents.count) {
    case Count::kComplete:
      return counted;
    case Count::kMissing:
      return "no " + std::string(file);
    case Count::kCutShort:
      return counted + " counted, " + std::string(file) + " cut short";
    case Count::kDamaged:
      return counted + " counted, " + std::string(file) + " damaged";
    case Count::kBudget:
      return "at least " + counted;
  }
  return counted;
}

std::string Joined(const std::vector<std::string>& parts) {
  std::string text;
  for (const std::string& part : parts) {
    // An empty part is skipped along with its comma, so a packet without a board or date starts
    // directly with the count.
    if (part.empty()) continue;
    if (!text.empty()) text += ", ";
    text += part;
  }
  return text;
}

std::string DescribeQwk(const PacketContents& contents) {
  const std::string name = Shown(contents.board_name, kMaxShownName);
  const std::string id = Shown(contents.board_id, kMaxShownField);
  std::string board = name;
  // The ID stands in brackets only after a name; without a name it takes the name's place.
  if (!id.empty()) board += name.empty() ? id : " (" + id + ")";
  const std::string_view date = contents.packet_date;
  // Without a comma find gives npos, and substr then keeps the whole date.
  return Joined({board, Shown(date.substr(0, date.find(',')), kMaxShownField),
                 CountPart(contents, PacketType::kQwk, "MESSAGES.DAT")});
}

std::string DescribeRep(const PacketContents& contents) {
  const std::string id = Shown(contents.board_id, kMaxShownField);
  return Joined(
      {id.empty() ? "" : "replies to " + id, CountPart(contents, PacketType::kRep, id + ".MSG")});
}

}  // namespace

std::string DescribePacketContents(const PacketContents& contents, PacketType type) {
  switch (contents.verdict) {
    case Verdict::kRead:
      return type == PacketType::kQwk ? DescribeQwk(contents) : DescribeRep(contents);
    case Verdict::kNotArchive:
      return "not a ZIP or LHA archive";
    case Verdict::kDamaged:
      return contents.detail.empty() ? "damaged archive"
                                     : "damaged archive: " + ShownDetail(contents.detail);
    case Verdict::kUnsupportedMethod:
      return "compression method not supported";
    case Verdict::kNoControl:
      return "no CONTROL.DAT";
    case Verdict::kNoReplies:
      return "no replies (no .MSG entry)";
    case Verdict::kUnreadable:
      return "could not be read";
  }
  return "could not be read";
}

}  // namespace mopkit
