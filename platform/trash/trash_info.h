#pragma once

#include <ctime>
#include <string>
#include <string_view>

namespace mopkit::trash {

// A path as a .trashinfo Path holds it: every byte but the unreserved characters of a URI
// and '/' as %XX, so that spaces, newlines and bytes of any encoding survive the line.
std::string PercentEncodePath(std::string_view path);

// The local time as DeletionDate holds it, YYYY-MM-DDThh:mm:ss.
std::string DeletionDateOf(std::time_t deleted_at);

// The whole .trashinfo file for an entry that was at `original_path` (unencoded).
std::string TrashInfoText(std::string_view original_path, std::time_t deleted_at);

}  // namespace mopkit::trash
