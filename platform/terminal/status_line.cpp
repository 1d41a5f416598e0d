#include "platform/terminal/status_line.h"

#include <algorithm>

#include "platform/terminal/escape_sequences.h"

namespace mopkit {

namespace {

constexpr std::string_view kSeparator = " \u00b7 ";
constexpr std::string_view kEllipsis = "\u2026";

bool StartsCharacter(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) != 0x80; }

size_t CharacterCount(std::string_view text) {
  return static_cast<size_t>(std::count_if(text.begin(), text.end(), StartsCharacter));
}

// The byte offset where character number `count` starts (the end when there
// are no more).
size_t OffsetOfCharacter(std::string_view text, size_t count) {
  for (size_t at = 0; at < text.size(); ++at) {
    if (StartsCharacter(text[at]) && count-- == 0) return at;
  }
  return text.size();
}

std::string_view FirstCharacters(std::string_view text, size_t count) {
  return text.substr(0, OffsetOfCharacter(text, count));
}

std::string_view LastCharacters(std::string_view text, size_t count) {
  const size_t total = CharacterCount(text);
  return count >= total ? text : text.substr(OffsetOfCharacter(text, total - count));
}

}  // namespace

std::string FitStatusLine(const StatusLine& line, int columns) {
  const auto width = static_cast<size_t>(std::max(columns, 0));
  const size_t used = CharacterCount(line.mode) + CharacterCount(kSeparator);
  // Room for the directory's first and last characters at least.
  const size_t room = width > used ? width - used : 0;
  const size_t length = CharacterCount(line.directory);
  if (length == 0 || (length > room && room < 3)) {
    return std::string(FirstCharacters(line.mode, width));
  }
  std::string text = line.mode + std::string(kSeparator);
  if (length <= room) return text + line.directory;
  // The end names the directory; the start says where it is.
  const size_t kept = room - 1;
  text += FirstCharacters(line.directory, kept / 2);
  text += kEllipsis;
  text += LastCharacters(line.directory, kept - kept / 2);
  return text;
}

std::string StatusLineBytes(std::string_view text) {
  return "\x1b"
         "7" +
         CursorToRow(kStatusRow) + Sgr({0}) + std::string(text) + EraseToLineEnd() +
         "\x1b"
         "8";
}

}  // namespace mopkit
