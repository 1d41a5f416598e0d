#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/dos/dos_record.h"

namespace mopkit::dos {

// The bits that live in the extended attribute rather than the mode bits.
inline constexpr uint8_t kStoredBits = kHidden | kSystem | kArchive;

// The extended attribute that file servers keep DOS attributes in: "0x"
// and the attribute byte in hex.
inline constexpr const char* kDosAttribName = "user.DOSATTRIB";
std::optional<uint8_t> ParseDosAttrib(std::string_view text);
std::string FormatDosAttrib(uint8_t attributes);

// The stored attributes of a file (symbolic links followed), if it has any.
std::optional<uint8_t> ReadStoredAttributes(const std::filesystem::path& path);
bool WriteStoredAttributes(const std::filesystem::path& path, uint8_t attributes);
bool RemoveStoredAttributes(const std::filesystem::path& path);

// Hidden, system and archive where nothing is stored: DOS archives every file
// it writes, and a leading dot is the host's way of hiding a name.
uint8_t DefaultStoredBits(bool directory, std::string_view host_name);

// The attribute byte DOS shows for an entry: read-only from the owner write
// bit (not access(): root may write anything, DOS still refuses), directory
// from the type, the rest stored or by default.
uint8_t AttributesOf(const struct stat& status, std::optional<uint8_t> stored,
                     std::string_view host_name);

struct DosDateTime {
  uint16_t time = 0;
  uint16_t date = 0;
  bool operator==(const DosDateTime&) const = default;
};
// A host time in local time as DOS's packed words, held to 1980-2107.
DosDateTime ToDosDateTime(std::time_t when);

}  // namespace mopkit::dos
