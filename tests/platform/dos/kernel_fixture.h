#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/dos_kernel.h"
#include "tests/support/temp_dir.h"

namespace mopkit::test_support {

inline std::string Contents(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Every entry a search delivers, in order.
inline std::vector<dos::FindData> FindAll(dos::DosKernel& kernel, std::string_view spec,
                                          uint8_t mask) {
  std::vector<dos::FindData> all;
  dos::FindCursor cursor;
  dos::FindData found;
  if (kernel.find_first(spec, mask, cursor, found) != dos::DosError::kNone) return all;
  do {
    all.push_back(found);
  } while (kernel.find_next(cursor, found) == dos::DosError::kNone);
  return all;
}

inline std::vector<std::string> NamesFound(dos::DosKernel& kernel, std::string_view spec,
                                           uint8_t mask) {
  std::vector<std::string> names;
  for (const auto& found : FindAll(kernel, spec, mask)) names.push_back(found.name);
  return names;
}

inline std::string CurrentDirectory(dos::DosKernel& kernel) {
  std::string directory = "unset";
  EXPECT_EQ(kernel.current_directory(0, directory), dos::DosError::kNone);
  return directory;
}

// Entries made as the texts describe them: "name/" a directory (with its
// parents), "name>target" a symbolic link, anything else an empty file.
inline void MakeEntries(const TempDir& scratch, const std::vector<std::string>& entries) {
  for (const std::string& entry : entries) {
    if (entry.ends_with('/')) {
      scratch.dir(entry);
    } else if (const auto arrow = entry.find('>'); arrow != std::string::npos) {
      std::filesystem::create_symlink(entry.substr(arrow + 1), scratch / entry.substr(0, arrow));
    } else {
      scratch.file(entry);
    }
  }
}

// A kernel whose current directory is a fresh temporary directory.
class KernelTest : public ::testing::Test {
 protected:
  TempDir scratch;
  dos::DosKernel kernel{scratch.path()};
};

}  // namespace mopkit::test_support
