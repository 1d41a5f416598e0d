#include "platform/dos/host_directory.h"

#include <dirent.h>

#include <memory>

namespace mopkit::dos {

std::optional<std::vector<std::string>> ReadHostDirectory(
    const std::filesystem::path& path, const std::function<bool(std::string_view)>& keep) {
  const std::unique_ptr<DIR, int (*)(DIR*)> directory(::opendir(path.c_str()), ::closedir);
  if (!directory) return std::nullopt;
  std::vector<std::string> names;
  while (const dirent* entry = ::readdir(directory.get())) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != ".." && keep(name)) names.emplace_back(name);
  }
  return names;
}

}  // namespace mopkit::dos
