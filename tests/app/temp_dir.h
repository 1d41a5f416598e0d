#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace mopkit {

// A fresh host directory under /tmp, removed with all it holds when the
// object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }

  // A file of size bytes; a read-only one has the owner write bit clear.
  void add_file(const std::string& name, size_t size = 0, bool read_only = false) const;
  // A directory path below this one, made with its parents; returns it.
  std::filesystem::path add_dirs(const std::filesystem::path& relative) const;
  bool holds(const std::string& name) const;

 private:
  std::filesystem::path path_;
};

// The DOS path of a host directory for a machine whose drive C: is the host
// root: C:\TMP\NAME for /tmp/name.
std::string DosPathOf(const std::filesystem::path& host_dir);

}  // namespace mopkit
