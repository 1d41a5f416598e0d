#pragma once

#include <sys/types.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace mopkit::dos {

// A host directory held open. What is read, checked or removed through its
// descriptor happens in that very directory, however it has been renamed or
// replaced by a link since it was opened.
class HeldDirectory {
 public:
  // Nothing when the path leads to no directory that can be opened.
  static std::unique_ptr<HeldDirectory> Open(const std::filesystem::path& path);
  ~HeldDirectory();
  HeldDirectory(const HeldDirectory&) = delete;
  HeldDirectory& operator=(const HeldDirectory&) = delete;

  int descriptor() const { return descriptor_; }
  // Whether both are the same directory, whatever paths they were opened by.
  bool same_as(const HeldDirectory& other) const;
  // Whether the directory lies at or below the directory `root` names now.
  bool lies_within(const std::filesystem::path& root) const;
  // Where the directory is now, as the host names it; `fallback` when the
  // host does not tell (no /proc) or names another directory.
  std::filesystem::path path_now(const std::filesystem::path& fallback) const;

 private:
  // Takes the descriptor over; nothing (and the descriptor closed) when it
  // cannot be stat'ed, and so not told apart from others.
  static std::unique_ptr<HeldDirectory> Adopt(int descriptor);
  HeldDirectory(int descriptor, dev_t device, ino_t inode)
      : descriptor_(descriptor), device_(device), inode_(inode) {}

  int descriptor_;
  dev_t device_;
  ino_t inode_;
};

// A block of bytes from malloc, freed with free.
struct FreeBytes {
  void operator()(char* bytes) const { std::free(bytes); }
};
using MallocBytes = std::unique_ptr<char[], FreeBytes>;

// Names as one pass over a directory gives them, back to back in one block
// of bytes rather than a string each. The block grows by realloc, which
// moves a large one without copying it, and it can be handed over whole to
// whoever keeps the names (see DirectoryNames::name).
class HostNames {
 public:
  HostNames() = default;
  HostNames(HostNames&& other) noexcept { *this = std::move(other); }
  HostNames& operator=(HostNames&& other) noexcept {
    bytes_ = std::move(other.bytes_);
    size_ = std::exchange(other.size_, 0);
    capacity_ = std::exchange(other.capacity_, 0);
    ends_ = std::exchange(other.ends_, {});
    return *this;
  }

  // False when the block would outgrow what it can index.
  bool add(std::string_view name);
  size_t size() const { return ends_.size(); }
  std::string_view operator[](size_t i) const {
    const uint32_t begin = i == 0 ? 0 : ends_[i - 1];
    return {bytes_.get() + begin, ends_[i] - begin};
  }
  // Whether `name` is a view into the block.
  bool holds(std::string_view name) const {
    return !name.empty() && std::less_equal<>()(bytes_.get(), name.data()) &&
           std::less_equal<>()(name.data() + name.size(), bytes_.get() + size_);
  }
  // The block, for whoever keeps views into it; the names are gone here.
  MallocBytes take_bytes();

 private:
  MallocBytes bytes_;
  size_t size_ = 0;
  size_t capacity_ = 0;
  std::vector<uint32_t> ends_;
};

// Entries read between two calls of a listing's break check.
inline constexpr size_t kEntriesBetweenBreakChecks = 1000;

// One pass over a host directory: the names that keep() keeps, "." and ".."
// left out; nothing when the directory cannot be read. `check_break`, if
// set, runs every kEntriesBetweenBreakChecks entries read.
std::optional<HostNames> ReadHostDirectory(const HeldDirectory& directory,
                                           const std::function<bool(std::string_view)>& keep,
                                           const std::function<void()>& check_break = {});
std::optional<HostNames> ReadHostDirectory(const std::filesystem::path& path,
                                           const std::function<bool(std::string_view)>& keep,
                                           const std::function<void()>& check_break = {});

// Whether the directory holds an entry (of any kind, a dangling link too)
// whose name differs from `name` only in the case of its ASCII letters. Each
// such name is looked up rather than the directory read, 2^k - 1 lookups
// for k letters: meant for names of at most 11 letters, as 8.3 names are.
// Nothing when that cannot be told: a lookup failed for another reason than
// the name's absence, or the name has more letters. Where the file system
// ignores case, the name's own entry answers the lookups: a twin.
std::optional<bool> HasCaseTwin(const HeldDirectory& directory, std::string_view name);

}  // namespace mopkit::dos
