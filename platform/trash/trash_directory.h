#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>

namespace mopkit::trash {

// A file descriptor owned: closed when the object goes.
class Descriptor {
 public:
  Descriptor() = default;
  explicit Descriptor(int descriptor) : descriptor_(descriptor) {}
  ~Descriptor();
  Descriptor(Descriptor&& other) noexcept : descriptor_(other.descriptor_) {
    other.descriptor_ = -1;
  }
  Descriptor& operator=(Descriptor&& other) noexcept;
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;

  int get() const { return descriptor_; }
  bool valid() const { return descriptor_ >= 0; }

 private:
  int descriptor_ = -1;
};

// A trash directory held open by its two halves, so that what is written into it lands
// there whatever is renamed or linked in its place afterwards.
struct TrashDirectory {
  std::filesystem::path path;
  Descriptor files;
  Descriptor info;
};

// A trash directory, or why there is none to use.
struct TrashOpening {
  std::optional<TrashDirectory> trash;
  std::string why;
  // A shared $topdir/.Trash that was there but failed a check and so was passed over, and
  // the check it failed, for the user to pass on to whoever keeps the file system; empty
  // when none was.
  std::string passed_over;
};

// The device of `path`, or of its nearest ancestor that exists when it does not; nullopt
// when none does.
std::optional<dev_t> DeviceOfNearestExisting(const std::filesystem::path& path);

// The home trash, made with whatever it lacks (mode 0700). Its own path is the user's to
// point anywhere; files/ and info/ below it are never followed through a link.
TrashOpening OpenHomeTrash(const std::filesystem::path& home_trash);

// The highest directory from `directory` up that still lies on `device`: the top
// directory of its mount, the one place on that file system every path of it lies under.
// Nullopt when `directory` itself is not on `device`.
//
// Walking up by stat() needs nothing but the paths themselves, and what it finds is by
// construction on the device a rename can reach; the mount table would need its own
// parsing, and its device numbers are not st_dev on every file system.
std::optional<std::filesystem::path> TopDirectoryOf(const std::filesystem::path& directory,
                                                    dev_t device);

// The trash of user `uid` in the top directory `topdir`: $topdir/.Trash/$uid when .Trash
// is a real directory with the sticky bit set and $uid in it is the user's, otherwise
// $topdir/.Trash-$uid when it is the user's own directory. Either is made (mode 0700)
// when missing. A .Trash that is there but fails its checks is named in `passed_over`.
TrashOpening OpenTopdirTrash(const std::filesystem::path& topdir, uid_t uid);

}  // namespace mopkit::trash
