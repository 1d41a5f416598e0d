/*
 * Builds the text of a .trashinfo file: the path goes in percent-encoded, so a newline in it
 * cannot end its line early, and the deletion time goes in as local time without an offset.
 */
#include "platform/trash/trash_info.h"

#include <iomanip>
#include <sstream>

namespace mopkit::trash {

namespace {

bool IsKeptAsItIs(unsigned char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("-_.!~*'()/").find(static_cast<char>(c)) != std::string_view::npos;
}

}  // namespace

std::string PercentEncodePath(std::string_view path) {
  static constexpr char kHexDigits[] = "0123456789ABCDEF";
  std::string encoded;
  encoded.reserve(path.size());
  for (const char c : path) {
    // A plain char may be signed, and a negative value would index outside kHexDigits. Byte 0xE9
    // splits into 0xE and 0x9 and is written %E9.
    const auto byte = static_cast<unsigned char>(c);
    if (IsKeptAsItIs(byte)) {
      encoded += c;
    } else {
      encoded += '%';
      encoded += kHexDigits[byte >> 4];
      encoded += kHexDigits[byte & 0xF];
    }
  }
  return encoded;
}

std::string DeletionDateOf(std::time_t deleted_at) {
  std::tm local{};
  localtime_r(&deleted_at, &local);
  std::ostringstream text;
  text << std::put_time(&local, "%Y-%m-%dT%H:%M:%S");
  return text.str();
}

std::string TrashInfoText(std::string_view original_path, std::time_t deleted_at) {
  return "[Trash Info]\nPath=" + PercentEncodePath(original_path) +
         "\nDeletionDate=" + DeletionDateOf(deleted_at) + "\n";
}

}  // namespace mopkit::trash
