/*
 * Makes a uniquely named host directory for a test, fills it on request and deletes it at the end,
 * and turns host paths into the DOS form.
 */
#include "tests/app/temp_dir.h"

#include <stdlib.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <stdexcept>

namespace mopkit {

namespace fs = std::filesystem;

TempDir::TempDir() {
  // Eight characters, so that DOS shows the name as itself.
  std::string pattern = "/tmp/mkXXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  // Resolves symbolic links, as DosPathOf does, so that both start from the same real path.
  path_ = fs::canonical(pattern);
}

TempDir::~TempDir() {
  std::error_code error;
  // The overload with an error code keeps the destructor from throwing; a failed removal is
  // ignored.
  fs::remove_all(path_, error);
}

void TempDir::add_file(const std::string& name, size_t size, bool read_only) const {
  const fs::path file = path_ / name;
  // The stream is a temporary that closes at the end of this statement, so the bytes are written
  // before the write permission goes.
  std::ofstream(file, std::ios::binary) << std::string(size, 'x');
  if (read_only) {
    fs::permissions(file, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
  }
}

fs::path TempDir::add_dirs(const fs::path& relative) const {
  fs::create_directories(path_ / relative);
  return path_ / relative;
}

bool TempDir::holds(const std::string& name) const { return fs::exists(path_ / name); }

std::string DosPathOf(const fs::path& host_dir) {
  std::string path = "C:" + fs::canonical(host_dir).string();
  std::replace(path.begin(), path.end(), '/', '\\');
  // The parameter is unsigned because toupper is undefined for negative values other than EOF.
  std::transform(path.begin(), path.end(), path.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return path;
}

}  // namespace mopkit
