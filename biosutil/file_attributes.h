#pragma once

#include <cstdint>
#include <string>

namespace mopkit {

// Names go to DOS as they are, without a change of case.

// The entry's attributes as six letters ("R____A") and ok 1; the empty text
// and ok 0 when DOS fails.
void GetAttributes(const std::string& name, std::string& letters, int16_t& ok);
// Sets read-only, hidden, system and archive as the letters R, H, S and A
// say (a missing letter clears its attribute); refuses directories and
// volume labels.
void SetAttributes(const std::string& name, const std::string& letters, int16_t& ok);
// Whether a search for the name (wildcards allowed) finds anything: ordinary
// files and directories for PathExists, every kind of entry for FileExists.
void PathExists(const std::string& name, int16_t& found);
void FileExists(const std::string& name, int16_t& found);

}  // namespace mopkit
