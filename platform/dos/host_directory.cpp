#include "platform/dos/host_directory.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <limits>

namespace mopkit::dos {

namespace {

constexpr int kDirectoryFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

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
    climbed = std::move(parent);
    here = climbed.get();
  }
  return true;
}

bool HostNames::add(std::string_view name) {
  if (name.size() > std::numeric_limits<uint32_t>::max() - bytes_.size()) return false;
  bytes_.append(name);
  ends_.push_back(static_cast<uint32_t>(bytes_.size()));
  return true;
}

std::optional<HostNames> ReadHostDirectory(const HeldDirectory& directory,
                                           const std::function<bool(std::string_view)>& keep,
                                           const std::function<void()>& check_break) {
  // A descriptor of its own: closedir closes it, the held one stays open.
  const int copy = ::dup(directory.descriptor());
  if (copy < 0) return std::nullopt;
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
    if (++read % kEntriesBetweenBreakChecks == 0 && check_break) check_break();
    const std::string_view name = entry->d_name;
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

}  // namespace mopkit::dos
