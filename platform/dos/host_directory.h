#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mopkit::dos {

// One pass over a host directory: the names that keep() keeps, "." and ".."
// left out; nothing when the directory cannot be read.
std::optional<std::vector<std::string>> ReadHostDirectory(
    const std::filesystem::path& path, const std::function<bool(std::string_view)>& keep);

}  // namespace mopkit::dos
