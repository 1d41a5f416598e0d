#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace mopkit::e2e {

// A wall-clock time in the local time zone, as DOS shows file times.
struct LocalTime {
  int year = 2024;
  int month = 1;
  int day = 15;
  int hour = 10;
  int minute = 30;
  int second = 0;
};

struct PacketFile {
  std::string name;  // host name, as given
  uintmax_t size = 0;
  LocalTime modified;
  bool read_only = false;  // the owner write bit clear
};

// A fresh directory under /tmp with a short name that DOS shows as itself
// (C:\TMP\MPxxxxxx), removed with everything in it when the object goes.
class PacketDir {
 public:
  PacketDir() : dir_("mp") {}

  const std::filesystem::path& path() const { return dir_.path(); }

  void add(const PacketFile& file);
  bool holds(const std::string& name) const { return dir_.exists(name); }
  // Host names of what the directory holds, sorted.
  std::vector<std::string> names() const { return dir_.names(); }

  // The DOS current directory of a program started here, for example
  // C:\TMP\MPX3Q9ZA; empty when a component of the path is not a plain 8.3
  // name (DOS would show an alias there).
  std::string dos_path() const { return dir_.dos_path(); }

 private:
  test_support::TempDir dir_;
};

}  // namespace mopkit::e2e
