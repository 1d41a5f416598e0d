#pragma once

#include <string>
#include <string_view>

namespace mopkit {

// The working step of the run: the searching screen, then either the notice
// that no packets were found, after which the program ends, or the list of
// packets to tag, and each tagged packet deleted with a message for it.
void RunCleanupPass(const std::string& packet_kind, const std::string& search_dir,
                    const std::string& search_spec);

// A message line about a name in the directory: prefix, the joined path,
// suffix. Where that would be wider than the 76 columns that fit inside a
// frame as wide as the screen, the directory is shown with components in its
// middle replaced by "\...\", keeping its drive and last directory.
std::string PathMessage(std::string_view prefix, const std::string& dir, const std::string& name,
                        std::string_view suffix);

}  // namespace mopkit
