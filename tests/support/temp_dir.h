#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace mopkit::test_support {

// A fresh directory of real files for one test, removed with everything in
// it when the object goes.
//
// It lies directly under /tmp with an eight-character name (the prefix and
// six random characters), so that DOS shows its path, C:\TMP\MKxxxxxx, as
// itself and with room to spare below its 63 characters.
class TempDir {
 public:
  // Throws std::system_error when the directory cannot be made, and
  // std::invalid_argument for a prefix too long for an eight-character name.
  explicit TempDir(std::string_view prefix = "mk");
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

  // A file holding `contents`; returns its path.
  std::filesystem::path file(std::string_view name, std::string_view contents = "") const;
  // A file of `size` bytes, read-only (every write bit clear) if asked.
  void add_file(const std::string& name, size_t size = 0, bool read_only = false) const;
  // A directory below this one, made with its parents; returns its path.
  std::filesystem::path dir(const std::filesystem::path& relative) const;
  // Whether there is an entry of that name (a dangling link counts).
  bool exists(std::string_view name) const;
  // Host names of what the directory holds, sorted.
  std::vector<std::string> names() const;

  // The DOS current directory of a program started here (see DosPathOf).
  std::string dos_path() const;

 private:
  std::filesystem::path path_;
};

// The DOS path of a host directory for a machine whose drive C: is the host
// root, C:\TMP\NAME for /tmp/name; C:\ where the path is longer than DOS's 63
// characters (the drive is rooted at the directory itself then); empty when a
// component is not a plain 8.3 name (DOS would show an alias there).
std::string DosPathOf(const std::filesystem::path& host_dir);

}  // namespace mopkit::test_support
