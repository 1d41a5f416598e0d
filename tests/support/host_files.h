#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace mopkit::test_support {

// Host files set up as DOS reads them. Each throws std::system_error when
// the file system refuses, except SetDosAttrib, whose refusal a test may
// expect (a file system that keeps no extended attributes).

// Every write bit cleared: DOS shows the file as read-only.
void MakeReadOnly(const std::filesystem::path& path);

// The hidden, system and archive bits, as `user.DOSATTRIB` holds them
// ("0x" and the attribute byte in hex); false when not kept.
bool SetDosAttrib(const std::filesystem::path& path, std::string_view value);

// The modification time set to a local date and time.
void SetLocalTime(const std::filesystem::path& path, int year, int month, int day, int hour,
                  int minute, int second);

// The whole of a file's bytes; empty when it cannot be read.
std::string ReadHostFile(const std::filesystem::path& path);

}  // namespace mopkit::test_support
