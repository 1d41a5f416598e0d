#pragma once

#include <cstdint>
#include <string>

namespace mopkit {

// The current drive as letter and colon, "C:".
void GetCurrentDrive(std::string& drive);

// In: a drive (only its first character counts) or empty for the current
// drive. Out: that drive's current directory as "C:\DIR\SUB" ("C:\" at the
// root), or the empty text when DOS refuses.
void GetCurrentDir(std::string& path);

// The directory and a name in it, with no second backslash at a root.
std::string JoinPath(const std::string& dir, const std::string& name);

// One DOS path operation each on the upper-cased name; ok is 1 on success, 0
// on any refusal (an empty name is refused without a DOS call).
void DeleteFile(const std::string& name, int16_t& ok);
void MakeDir(const std::string& name, int16_t& ok);
void RemoveDir(const std::string& name, int16_t& ok);
void ChangeDir(const std::string& name, int16_t& ok);

}  // namespace mopkit
