/*
 * Turns packet contents into one line of eight space-separated fields and back. Writing and
 * parsing share the two name tables, the hex digits and the mark for an empty text, so both
 * directions follow one format. The parser splits the line first, then converts every field
 * strictly by its position, and builds a result only when all of them pass.
 */
#include "platform/packet_reader/packet_contents.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <utility>
#include <vector>

namespace mopkit {

namespace {

using Verdict = PacketContents::Verdict;
using Count = PacketContents::Count;

constexpr std::string_view kVersion = "1";
// An empty text as a field of its own, so that no two separators meet.
constexpr std::string_view kEmptyText = "-";
constexpr std::string_view kHexDigits = "0123456789abcdef";

// These names are what goes over the pipe, so both ends must agree on them. A verdict without an
// entry would be written as "?", which the parser refuses.
constexpr std::array<std::pair<Verdict, std::string_view>, 7> kVerdictNames = {{
    {Verdict::kRead, "read"},
    {Verdict::kNotArchive, "not-archive"},
    {Verdict::kDamaged, "damaged"},
    {Verdict::kUnsupportedMethod, "unsupported-method"},
    {Verdict::kNoControl, "no-control"},
    {Verdict::kNoReplies, "no-replies"},
    {Verdict::kUnreadable, "unreadable"},
}};

constexpr std::array<std::pair<Count, std::string_view>, 5> kCountNames = {{
    {Count::kComplete, "complete"},
    {Count::kMissing, "missing"},
    {Count::kCutShort, "cut-short"},
    {Count::kDamaged, "damaged"},
    {Count::kBudget, "budget"},
}};

template <typename Enum, size_t N>
std::string_view NameOf(const std::array<std::pair<Enum, std::string_view>, N>& names, Enum value) {
  for (const auto& [known, name] : names) {
    if (known == value) return name;
  }
  return "?";  // no value outside the enum is ever made; FromLine refuses it
}

template <typename Enum, size_t N>
std::optional<Enum> ValueOf(const std::array<std::pair<Enum, std::string_view>, N>& names,
                            std::string_view name) {
  for (const auto& [value, known] : names) {
    if (known == name) return value;
  }
  return std::nullopt;
}

// Two digits a byte, high half first: "A" (0x41) becomes "41".
std::string Hex(std::string_view text) {
  if (text.empty()) return std::string(kEmptyText);
  std::string hex;
  hex.reserve(2 * text.size());
  for (const char c : text) {
    // Made unsigned first, so that a byte from 0x80 up gives an index of 0 to 15 and not a
    // negative one.
    const auto byte = static_cast<unsigned char>(c);
    hex.push_back(kHexDigits[byte >> 4]);
    hex.push_back(kHexDigits[byte & 0xF]);
  }
  return hex;
}

// Lower-case digits only, as Hex writes them; `limit` bytes at most.
std::optional<std::string> Unhex(std::string_view hex, size_t limit) {
  if (hex == kEmptyText) return std::string();
  // An empty field is refused, since an empty text has its own mark. The limit counts decoded
  // bytes: 80 allows 160 digits.
  if (hex.empty() || hex.size() % 2 != 0 || hex.size() / 2 > limit) return std::nullopt;
  std::string text;
  for (size_t at = 0; at < hex.size(); at += 2) {
    // A capital such as "A" is not found and fails the whole text, so each text has just one
    // accepted spelling.
    const size_t high = kHexDigits.find(hex[at]);
    const size_t low = kHexDigits.find(hex[at + 1]);
    if (high == std::string_view::npos || low == std::string_view::npos) return std::nullopt;
    text.push_back(static_cast<char>(high << 4 | low));
  }
  return text;
}

// Decimal without a sign or leading zeros, within 64 bits.
std::optional<uint64_t> Number(std::string_view digits) {
  // "0" passes, while "007" and an empty field do not.
  if (digits.empty() || (digits.size() > 1 && digits[0] == '0')) return std::nullopt;
  uint64_t value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // The end check catches digits followed by something else, as in "12x"; the error check catches
  // a value over 64 bits.
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return value;
}

bool IsPrintableAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c <= 0x7E; });
}

// Splits at every single space and drops nothing: a doubled or trailing space yields an empty
// field, and an empty line yields one. The views point into the line, which must outlive them.
std::vector<std::string_view> Fields(std::string_view line) {
  std::vector<std::string_view> fields;
  for (size_t start = 0;;) {
    const size_t space = line.find(' ', start);
    // For the last field the length comes from npos and is larger than what is left; substr cuts
    // it to the end of the line.
    fields.push_back(line.substr(start, space - start));
    if (space == std::string_view::npos) return fields;
    start = space + 1;
  }
}

}  // namespace

std::string ToLine(const PacketContents& contents) {
  std::string line(kVersion);
  // This order is the format: FromLine picks the fields by index, so the two must change together.
  // Lengths are not checked here; a detail over 80 bytes still makes a line, but one that FromLine
  // refuses.
  for (const std::string& field :
       {std::string(NameOf(kVerdictNames, contents.verdict)),
        std::string(NameOf(kCountNames, contents.count)), std::to_string(contents.messages),
        Hex(contents.detail), Hex(contents.board_name), Hex(contents.board_id),
        Hex(contents.packet_date)}) {
    line.append(" ").append(field);
  }
  return line;
}

std::optional<PacketContents> FromLine(std::string_view line) {
  const std::vector<std::string_view> fields = Fields(line);
  // The version and the seven fields after it. The count is checked before the fields beyond the
  // first are indexed.
  if (fields.size() != 8 || fields[0] != kVersion) return std::nullopt;
  const auto verdict = ValueOf(kVerdictNames, fields[1]);
  const auto count = ValueOf(kCountNames, fields[2]);
  const auto messages = Number(fields[3]);
  auto detail = Unhex(fields[4], PacketContents::kMaxDetail);
  auto board_name = Unhex(fields[5], PacketContents::kMaxText);
  auto board_id = Unhex(fields[6], PacketContents::kMaxText);
  auto packet_date = Unhex(fields[7], PacketContents::kMaxText);
  // Only the detail is held to printable ASCII; the board texts may decode to any byte values.
  if (!verdict || !count || !messages || !detail || !board_name || !board_id || !packet_date ||
      !IsPrintableAscii(*detail)) {
    return std::nullopt;
  }
  return PacketContents{.verdict = *verdict,
                        .detail = std::move(*detail),
                        .board_name = std::move(*board_name),
                        .board_id = std::move(*board_id),
                        .packet_date = std::move(*packet_date),
                        .messages = *messages,
                        .count = *count};
}

}  // namespace mopkit
