/*
 * Translates between host file metadata and the attribute byte and packed times of DOS. A stored
 * byte passes from ReadStoredAttributes through ParseDosAttrib to the caller, who hands it with a
 * stat result to AttributesOf. There it supplies only the kStoredBits, while the mode supplies
 * directory and read-only. No state is kept between calls.
 */
#include "platform/dos/dos_attributes.h"

#include <sys/xattr.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <cstdio>

namespace mopkit::dos {

std::optional<uint8_t> ParseDosAttrib(std::string_view text) {
  if (!text.starts_with("0x") && !text.starts_with("0X")) return std::nullopt;
  unsigned value = 0;
  const char* first = text.data() + 2;
  const char* last = text.data() + text.size();
  const auto [end, error] = std::from_chars(first, last, value, 16);
  // A bare "0x" or a number too big for unsigned counts as nothing stored.
  if (error != std::errc{} || end == first) return std::nullopt;
  // What follows the number (a NUL, or a binary record of newer servers) is
  // not ours to read.
  return static_cast<uint8_t>(value & 0xFF);
}

std::string FormatDosAttrib(uint8_t attributes) {
  std::array<char, 8> text{};
  const int length = std::snprintf(text.data(), text.size(), "0x%02x", attributes);
  return std::string(text.data(), static_cast<size_t>(length));
}

std::optional<uint8_t> ReadStoredAttributes(const std::filesystem::path& path) {
  std::array<char, 256> value{};
  const ssize_t length = ::getxattr(path.c_str(), kDosAttribName, value.data(), value.size());
  // An absent or empty attribute, or one longer than the buffer, gives nothing, so AttributesOf
  // falls back on the defaults.
  if (length <= 0) return std::nullopt;
  return ParseDosAttrib(std::string_view(value.data(), static_cast<size_t>(length)));
}

bool WriteStoredAttributes(const std::filesystem::path& path, uint8_t attributes) {
  const std::string text = FormatDosAttrib(attributes);
  return ::setxattr(path.c_str(), kDosAttribName, text.data(), text.size(), 0) == 0;
}

// Succeeds too where no attribute was stored.
bool RemoveStoredAttributes(const std::filesystem::path& path) {
  return ::removexattr(path.c_str(), kDosAttribName) == 0 || errno == ENODATA;
}

uint8_t DefaultStoredBits(bool directory, std::string_view host_name) {
  uint8_t bits = directory ? 0 : kArchive;
  if (host_name.starts_with('.')) bits |= kHidden;
  return bits;
}

uint8_t AttributesOf(const struct stat& status, std::optional<uint8_t> stored,
                     std::string_view host_name) {
  const bool directory = S_ISDIR(status.st_mode);
  // A stored byte replaces the defaults whole: with 0 stored, even a dot file is not hidden.
  uint8_t attributes = stored ? (*stored & kStoredBits) : DefaultStoredBits(directory, host_name);
  if (directory) attributes |= kDirectory;
  if ((status.st_mode & S_IWUSR) == 0) attributes |= kReadOnly;
  return attributes;
}

DosDateTime ToDosDateTime(std::time_t when) {
  std::tm local{};
  if (::localtime_r(&when, &local) == nullptr || local.tm_year < 80) {
    return {.time = 0, .date = (1 << 5) | 1};  // 1 January 1980, midnight
  }
  // The year field has seven bits, so later times become 31 December 2107, 23:59:58.
  if (local.tm_year > 207) {
    return {.time = (23 << 11) | (59 << 5) | 29, .date = (127 << 9) | (12 << 5) | 31};
  }
  // Seconds are kept in twos: 13:45:31 packs as 13, 45 and 15, or 6DAFh.
  const int seconds = local.tm_sec > 59 ? 59 : local.tm_sec;  // a leap second
  return {
      .time = static_cast<uint16_t>((local.tm_hour << 11) | (local.tm_min << 5) | (seconds / 2)),
      .date = static_cast<uint16_t>(((local.tm_year - 80) << 9) | ((local.tm_mon + 1) << 5) |
                                    local.tm_mday),
  };
}

}  // namespace mopkit::dos
