/*
 * Makes a temporary directory under /tmp, fills it with files of a chosen size, time and write
 * permission, and removes it with its contents when the object dies. The constructor stores the
 * resolved path and the other methods work from it, so files that a test puts there by other means
 * are listed and removed too. The same path can be spelt the DOS way, if its components are plain
 * short names.
 */
#include "tests/e2e/packet_dir.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <ctime>
#include <fstream>
#include <stdexcept>
#include <string_view>
#include <system_error>

namespace mopkit::e2e {

namespace fs = std::filesystem;

namespace {

bool IsDosNameCharacter(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) ||
         std::string_view("_$~!#%&-{}@'`()^").find(c) != std::string_view::npos;
}

// A second dot ends up in the extension and is refused there, since a dot is not among the
// accepted characters.
bool IsPlainShortName(std::string_view name) {
  const size_t dot = name.find('.');
  const std::string_view base = name.substr(0, dot);
  const std::string_view extension =
      dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
  return !base.empty() && base.size() <= 8 && extension.size() <= 3 &&
         std::all_of(base.begin(), base.end(), IsDosNameCharacter) &&
         std::all_of(extension.begin(), extension.end(), IsDosNameCharacter);
}

}  // namespace

PacketDir::PacketDir() {
  // The six characters that mkdtemp fills in make the name eight long, the most a DOS base name
  // can have.
  std::string pattern = "/tmp/mpXXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) {
    throw std::system_error(errno, std::generic_category(), "mkdtemp");
  }
  path_ = fs::canonical(pattern);
}

PacketDir::~PacketDir() {
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

void PacketDir::add(const PacketFile& file) {
  const fs::path where = path_ / file.name;
  std::ofstream(where, std::ios::binary).flush();
  fs::resize_file(where, file.size);

  std::tm local{};
  local.tm_year = file.modified.year - 1900;
  local.tm_mon = file.modified.month - 1;
  local.tm_mday = file.modified.day;
  local.tm_hour = file.modified.hour;
  local.tm_min = file.modified.minute;
  local.tm_sec = file.modified.second;
  // With -1 mktime works out whether daylight saving held on that date, so the hour stays the
  // local one.
  local.tm_isdst = -1;
  const timespec times[2] = {{std::mktime(&local), 0}, {std::mktime(&local), 0}};
  if (utimensat(AT_FDCWD, where.c_str(), times, 0) != 0) {
    throw std::system_error(errno, std::generic_category(), "utimensat");
  }
  // Write permission goes after the resize, which needs it.
  if (file.read_only) {
    fs::permissions(where,
                    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
  }
}

bool PacketDir::holds(const std::string& name) const { return fs::exists(path_ / name); }

std::vector<std::string> PacketDir::names() const {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(path_)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string PacketDir::dos_path() const {
  std::string path = "C:";
  for (const fs::path& component : path_.relative_path()) {
    const std::string name = component.string();
    if (!IsPlainShortName(name)) return "";
    path += '\\';
    for (char c : name) path += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  // Past DOS's 63 characters the drive is rooted at the directory itself.
  return path.size() - 3 > 63 ? "C:\\" : path;
}

}  // namespace mopkit::e2e
