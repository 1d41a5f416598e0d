/*
 * Creates a uniquely named directory, fills it with files and subdirectories on request, and
 * removes the tree on destruction. The directory path is resolved once in the constructor, and the
 * other methods build on it. DosPathOf translates a host path component by component and gives up
 * at the first name that DOS could not show unchanged.
 */
#include "tests/support/temp_dir.h"

#include <stdlib.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <system_error>

#include "tests/support/host_files.h"

namespace mopkit::test_support {

namespace fs = std::filesystem;

namespace {

bool IsDosNameCharacter(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) ||
         std::string_view("_$~!#%&-{}@'`()^").find(c) != std::string_view::npos;
}

// Splits at the first dot, so a second one lands in the extension and is rejected there: "a.b.c"
// fails on "b.c". A leading dot leaves an empty base and fails too.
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

TempDir::TempDir(std::string_view prefix) {
  if (prefix.size() > 2) throw std::invalid_argument("temporary directory prefix too long");
  std::string pattern = "/tmp/" + std::string(prefix) + "XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) {
    throw std::system_error(errno, std::generic_category(), "mkdtemp " + pattern);
  }
  path_ = fs::canonical(pattern);
}

TempDir::~TempDir() {
  std::error_code error;
  fs::remove_all(path_, error);
  // Left behind, it would outlive the test unseen.
  if (error) std::cerr << "could not remove " << path_ << ": " << error.message() << '\n';
}

fs::path TempDir::file(std::string_view name, std::string_view contents) const {
  const fs::path where = path_ / name;
  // The temporary stream closes at the end of the statement, so the contents are written before
  // the path is returned.
  std::ofstream(where, std::ios::binary) << contents;
  return where;
}

void TempDir::add_file(const std::string& name, size_t size, bool read_only) const {
  const fs::path where = path_ / name;
  // Creates the file, because resize_file needs an existing one. Write permission goes last, since
  // resizing needs it.
  std::ofstream(where, std::ios::binary).flush();
  fs::resize_file(where, size);
  if (read_only) MakeReadOnly(where);
}

fs::path TempDir::dir(const fs::path& relative) const {
  fs::create_directories(path_ / relative);
  return path_ / relative;
}

bool TempDir::exists(std::string_view name) const {
  std::error_code ignored;
  // Looks at the link itself, not at its target.
  return fs::exists(fs::symlink_status(path_ / name, ignored));
}

std::vector<std::string> TempDir::names() const {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(path_)) {
    names.push_back(entry.path().filename().string());
  }
  // Directory iteration has no specified order.
  std::sort(names.begin(), names.end());
  return names;
}

std::string TempDir::dos_path() const { return DosPathOf(path_); }

// The length test leaves out the three characters of "C:\", so C:\TMP\MKABCDEF counts as 12. For
// the host root the loop adds nothing, and the unsigned 2 - 3 wraps to a huge value, which also
// gives "C:\".
std::string DosPathOf(const fs::path& host_dir) {
  std::string path = "C:";
  for (const fs::path& component : fs::canonical(host_dir).relative_path()) {
    const std::string name = component.string();
    if (!IsPlainShortName(name)) return "";
    path += '\\';
    for (char c : name) path += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  // Past DOS's 63 characters the drive is rooted at the directory itself.
  return path.size() - 3 > 63 ? "C:\\" : path;
}

}  // namespace mopkit::test_support
