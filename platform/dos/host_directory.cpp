/*
 * Reads and probes host directories through open descriptors, so a rename in between does not
 * redirect the work. HeldDirectory pairs its descriptor with the device and inode fstat reported,
 * and directories are compared by that pair, not by path. ReadHostDirectory streams entries
 * through a duplicate descriptor into HostNames, which packs them into one malloc block, while
 * HasCaseTwin looks up other spellings one at a time.
 */
#include "platform/dos/host_directory.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <new>
#include <string>
#include <vector>

namespace mopkit::dos {

namespace {

constexpr int kDirectoryFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
// The letters of an 8.3 name: eight of the base and three of the extension.
constexpr size_t kMostLettersProbed = 11;

}  // namespace

std::unique_ptr<HeldDirectory> HeldDirectory::Open(const std::filesystem::path& path) {
  return Adopt(::open(path.c_str(), kDirectoryFlags));
}

std::unique_ptr<HeldDirectory> HeldDirectory::Adopt(int descriptor) {
  if (descriptor < 0) return nullptr;
  struct stat status {};
  if (::fstat(descriptor, &status) != 0) {
    ::close(descriptor);
    return nullptr;
  }
  // The constructor is private, so std::make_unique could not call it.
  return std::unique_ptr<HeldDirectory>(
      new HeldDirectory(descriptor, status.st_dev, status.st_ino));
}

HeldDirectory::~HeldDirectory() { ::close(descriptor_); }

bool HeldDirectory::same_as(const HeldDirectory& other) const {
  return device_ == other.device_ && inode_ == other.inode_;
}

std::filesystem::path HeldDirectory::path_now(const std::filesystem::path& fallback) const {
  std::error_code error;
  const auto path =
      std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(descriptor_), error);
  struct stat status {};
  // The link text alone is not enough: for a removed directory Linux appends " (deleted)" to it.
  // The path is used only if it still leads to the same device and inode.
  if (error || ::stat(path.c_str(), &status) != 0 || status.st_dev != device_ ||
      status.st_ino != inode_) {
    return fallback;
  }
  return path;
}

bool HeldDirectory::lies_within(const std::filesystem::path& root) const {
  struct stat wanted {};
  if (::stat(root.c_str(), &wanted) != 0) return false;
  // Up through "..", which leads to where the directory is now rather than
  // where a path once said it was, until the root or the top of the host
  // (its own parent).
  const HeldDirectory* here = this;
  std::unique_ptr<HeldDirectory> climbed;
  while (here->device_ != wanted.st_dev || here->inode_ != wanted.st_ino) {
    auto parent = Adopt(::openat(here->descriptor_, "..", kDirectoryFlags));
    if (!parent || parent->same_as(*here)) return false;
    // This closes the level just left, if it was opened by the climb, so the parent must be opened
    // and compared first and here reassigned right after. The object's own descriptor is never in
    // climbed and stays open.
    climbed = std::move(parent);
    here = climbed.get();
  }
  return true;
}

bool HostNames::add(std::string_view name) {
  // Offsets are kept in 32 bits. Subtracting from the limit, which size_ never exceeds, avoids a
  // sum that could wrap.
  if (name.size() > std::numeric_limits<uint32_t>::max() - size_) return false;
  if (size_ + name.size() > capacity_) {
    // Doubling keeps reallocations few: the first 10-byte name gets 4096 bytes, and one that
    // arrives with 4090 used needs 4100 and gets 8192.
    const size_t capacity = std::max({size_ + name.size(), 2 * capacity_, size_t{4096}});
    char* const grown = static_cast<char*>(std::realloc(bytes_.get(), capacity));
    if (grown == nullptr) throw std::bad_alloc();
    // realloc has already taken over the old block, so it is released without being freed; reset
    // alone would free it a second time. Had realloc failed, bytes_ would still own the old block.
    static_cast<void>(bytes_.release());
    bytes_.reset(grown);
    capacity_ = capacity;
  }
  std::copy(name.begin(), name.end(), bytes_.get() + size_);
  size_ += name.size();
  // Only ends are stored, each name beginning where the one before it stops: "AB" then "CDE" gives
  // 2 and 5, so name 1 is bytes 2 to 5.
  ends_.push_back(static_cast<uint32_t>(size_));
  return true;
}

// The offsets go with the call, so views must be made beforehand; they stay valid because the
// block changes owner without moving.
MallocBytes HostNames::take_bytes() {
  ends_.clear();
  size_ = capacity_ = 0;
  return std::move(bytes_);
}

std::optional<HostNames> ReadHostDirectory(const HeldDirectory& directory,
                                           const std::function<bool(std::string_view)>& keep,
                                           const std::function<void()>& check_break) {
  // A descriptor of its own: closedir closes it, the held one stays open.
  const int copy = ::dup(directory.descriptor());
  if (copy < 0) return std::nullopt;
  // On success the stream owns the copy and closes it on every way out. On failure the copy is
  // still ours to close, and the null pointer never calls closedir.
  const std::unique_ptr<DIR, int (*)(DIR*)> stream(::fdopendir(copy), ::closedir);
  if (!stream) {
    ::close(copy);
    return std::nullopt;
  }
  // The copy shares the held descriptor's position, which an earlier
  // listing through it may have left at the end.
  ::rewinddir(stream.get());
  HostNames names;
  size_t read = 0;
  while (const dirent* entry = ::readdir(stream.get())) {
    // Entries that keep() drops count too, so a selective listing still checks at the 1000th,
    // 2000th and later entries read.
    if (++read % kEntriesBetweenBreakChecks == 0 && check_break) check_break();
    const std::string_view name = entry->d_name;
    // A name that no longer fits fails the whole listing rather than returning a shortened one.
    if (name != "." && name != ".." && keep(name) && !names.add(name)) return std::nullopt;
  }
  return names;
}

std::optional<HostNames> ReadHostDirectory(const std::filesystem::path& path,
                                           const std::function<bool(std::string_view)>& keep,
                                           const std::function<void()>& check_break) {
  const auto directory = HeldDirectory::Open(path);
  if (!directory) return std::nullopt;
  return ReadHostDirectory(*directory, keep, check_break);
}

std::optional<bool> HasCaseTwin(const HeldDirectory& directory, std::string_view name) {
  std::vector<size_t> letters;
  for (size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) letters.push_back(i);
  }
  // Eleven letters cap the work at 2047 lookups.
  if (letters.size() > kMostLettersProbed) return std::nullopt;
  std::string variant(name);
  // Each bit of flips stands for one letter, and 0 is skipped because it is the name itself. For
  // "a1b", flips 1 to 3 try "A1b", "a1B" and "A1B"; a name without letters skips the loop and has
  // no twin.
  for (uint32_t flips = 1; flips < (uint32_t{1} << letters.size()); ++flips) {
    for (size_t bit = 0; bit < letters.size(); ++bit) {
      const char c = name[letters[bit]];
      const bool flip = ((flips >> bit) & 1) != 0;
      // ASCII cases differ only in bit 0x20: 'a' is 0x61 and 'A' is 0x41.
      variant[letters[bit]] = flip ? static_cast<char>(c ^ 0x20) : c;
    }
    struct stat status {};
    if (::fstatat(directory.descriptor(), variant.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0) {
      return true;
    }
    if (errno != ENOENT) return std::nullopt;
  }
  return false;
}

}  // namespace mopkit::dos
