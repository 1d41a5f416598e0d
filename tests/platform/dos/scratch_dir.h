/*
 * Provides a self-removing temporary directory for tests, with helpers that give its files the
 * properties DOS code looks at: read-only mode, a stored attribute value and a local modification
 * time.
 */
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace mopkit::test_support {

// A temporary directory of real files for one test, removed with everything
// in it when the test ends.
class ScratchDir {
 public:
  ScratchDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "dos-XXXXXX").string();
    // mkdtemp writes the unique letters over the X's in place, so it needs a writable string.
    path_ = ::mkdtemp(pattern.data());
  }
  ~ScratchDir() {
    // The overload taking an error code does not throw on a failed removal, which in a destructor
    // would end the test program.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  // A copy would remove the same directory a second time, while the other object still uses it.
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

  std::filesystem::path file(std::string_view name, std::string_view contents = "") const {
    const auto where = path_ / name;
    // The stream is a temporary, so it is closed and the contents written out before the path is
    // returned. An existing file is replaced.
    std::ofstream(where, std::ios::binary) << contents;
    return where;
  }
  std::filesystem::path dir(std::string_view name) const {
    const auto where = path_ / name;
    std::filesystem::create_directories(where);
    return where;
  }
  bool exists(std::string_view name) const {
    std::error_code ignored;
    // symlink_status does not follow links, so a dangling link counts as existing.
    return std::filesystem::exists(std::filesystem::symlink_status(path_ / name, ignored));
  }

 private:
  std::filesystem::path path_;
};

inline void MakeReadOnly(const std::filesystem::path& path) { ::chmod(path.c_str(), 0444); }

inline bool SetDosAttrib(const std::filesystem::path& path, std::string_view value) {
  // Flags of 0 create the attribute or replace it. The result is false where the file system keeps
  // no user attributes.
  return ::setxattr(path.c_str(), "user.DOSATTRIB", value.data(), value.size(), 0) == 0;
}

// The modification time of a file set to a local date and time.
inline void SetLocalTime(const std::filesystem::path& path, int year, int month, int day, int hour,
                         int minute, int second) {
  std::tm local{};
  // tm counts years from 1900 and months from 0, so March 1995 becomes 95 and 2.
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_sec = second;
  // A negative value lets mktime work out whether daylight saving time applied on that date.
  local.tm_isdst = -1;
  const timespec stamp{.tv_sec = std::mktime(&local), .tv_nsec = 0};
  const timespec times[2] = {stamp, stamp};
  ::utimensat(AT_FDCWD, path.c_str(), times, 0);
}

}  // namespace mopkit::test_support
