#pragma once

#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace mopkit::trash {

// A fresh directory on a second file system (the tmpfs at /dev/shm) for one test, when there is
// one beside that of /tmp; removed with everything in it when the object goes.
class ScratchOnOtherFileSystem {
 public:
  ScratchOnOtherFileSystem() {
    struct stat shm {};
    struct stat tmp {};
    if (::stat("/dev/shm", &shm) != 0 || ::stat("/tmp", &tmp) != 0 || shm.st_dev == tmp.st_dev) {
      return;
    }
    std::string pattern = "/dev/shm/mkXXXXXX";
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~ScratchOnOtherFileSystem() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  ScratchOnOtherFileSystem(const ScratchOnOtherFileSystem&) = delete;
  ScratchOnOtherFileSystem& operator=(const ScratchOnOtherFileSystem&) = delete;

  // Empty when there is no second file system to use.
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace mopkit::trash
