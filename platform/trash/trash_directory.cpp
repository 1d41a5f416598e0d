/*
 * Finds or makes the directory that takes trashed files and hands it back as open descriptors of
 * its files/ and info/ halves. The home trash is opened by its path; a trash in a top directory is
 * opened step by step below a held descriptor, the shared .Trash first and the user's own
 * .Trash-$uid after it. Both ways end in OpenHalves. A failure comes back as text in `why`, while
 * a rejected shared trash is noted apart in `passed_over` and does not stop the second try.
 */
#include "platform/trash/trash_directory.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

namespace mopkit::trash {

namespace fs = std::filesystem;

namespace {

constexpr int kDirectoryFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
constexpr mode_t kPrivate = 0700;

TrashOpening Refusal(std::string why) { return {.why = std::move(why)}; }

// What keeps `name` below `parent` from being opened, after `error` said it could not be.
std::string WhyNotOpened(int parent, const std::string& name, int error) {
  struct stat status {};
  // Looked at before ENOTDIR, because opening a link with O_DIRECTORY and O_NOFOLLOW can fail with
  // that same error. The caller's errno arrives as a parameter since this call may overwrite it.
  if (::fstatat(parent, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
      S_ISLNK(status.st_mode)) {
    return "it is a symbolic link";
  }
  if (error == ENOTDIR) return "it is not a directory";
  return std::strerror(error);
}

// The directory `name` below `parent`, made when missing; a link there is never followed.
Descriptor OpenOrMakeBelow(int parent, const std::string& name) {
  // EEXIST is the usual case of a directory made earlier. It may also be a file or a link, which
  // the open below then refuses. Callers read errno straight after a failure.
  if (::mkdirat(parent, name.c_str(), kPrivate) != 0 && errno != EEXIST) return Descriptor();
  return Descriptor(::openat(parent, name.c_str(), kDirectoryFlags | O_NOFOLLOW));
}

// Asks the open descriptor, not a path, so the answer is about the very directory that will be
// used. A failed fstat counts as not owned.
bool OwnedBy(const Descriptor& directory, uid_t uid) {
  struct stat status {};
  return ::fstat(directory.get(), &status) == 0 && status.st_uid == uid;
}

// files/ and info/ of the trash directory held open as `trash`.
TrashOpening OpenHalves(const Descriptor& trash, const fs::path& path) {
  TrashDirectory opened{.path = path};
  for (const auto& [name, half] :
       {std::pair{"files", &opened.files}, std::pair{"info", &opened.info}}) {
    *half = OpenOrMakeBelow(trash.get(), name);
    if (!half->valid()) {
      // Saved before the message is built, as the calls that build it may change errno.
      const int error = errno;
      return Refusal("cannot open the trash folder " + (path / name).string() + ": " +
                     WhyNotOpened(trash.get(), name, error));
    }
  }
  return {.trash = std::move(opened)};
}

std::string PassedOver(const fs::path& path, const std::string& why) {
  return "did not use the trash folder " + path.string() + ": " + why;
}

// $topdir/.Trash/$uid, or an invalid descriptor when it is not to be used: only a real
// .Trash with the sticky bit keeps others from removing or replacing what is the user's
// in it. The check that one there failed goes to `passed_over`.
Descriptor OpenSharedTrash(const Descriptor& top, const fs::path& topdir, const std::string& user,
                           uid_t uid, std::string& passed_over) {
  const fs::path path = topdir / ".Trash";
  Descriptor shared(::openat(top.get(), ".Trash", kDirectoryFlags | O_NOFOLLOW));
  if (!shared.valid()) {
    const int error = errno;
    // A missing .Trash is ordinary and goes unreported; other errors are worth telling the user.
    if (error != ENOENT) passed_over = PassedOver(path, WhyNotOpened(top.get(), ".Trash", error));
    return Descriptor();
  }
  struct stat status {};
  if (::fstat(shared.get(), &status) != 0) {
    passed_over = PassedOver(path, std::strerror(errno));
    return Descriptor();
  }
  // Tested before the user's directory is made, so a .Trash that fails here gets nothing created
  // in it.
  if ((status.st_mode & S_ISVTX) == 0) {
    passed_over = PassedOver(path, "it has no sticky bit");
    return Descriptor();
  }
  Descriptor own = OpenOrMakeBelow(shared.get(), user);
  if (!own.valid()) {
    const int error = errno;
    passed_over = PassedOver(path / user, WhyNotOpened(shared.get(), user, error));
    return Descriptor();
  }
  // An existing directory was accepted above whoever made it, so its owner is checked here.
  if (!OwnedBy(own, uid)) {
    passed_over = PassedOver(path / user, "it is not yours");
    return Descriptor();
  }
  return own;
}

}  // namespace

Descriptor::~Descriptor() {
  if (valid()) ::close(descriptor_);
}

Descriptor& Descriptor::operator=(Descriptor&& other) noexcept {
  if (this != &other) {
    if (valid()) ::close(descriptor_);
    // Leaves `other` at -1, so that its destructor does not close the descriptor now held here.
    descriptor_ = std::exchange(other.descriptor_, -1);
  }
  return *this;
}

std::optional<dev_t> DeviceOfNearestExisting(const fs::path& path) {
  struct stat status {};
  for (fs::path at = path; !at.empty(); at = at.parent_path()) {
    if (::stat(at.c_str(), &status) == 0) return status.st_dev;
    // The root is its own parent, so without this the loop would not end there. A relative path
    // runs out as an empty one instead.
    if (at == at.parent_path()) break;
  }
  return std::nullopt;
}

TrashOpening OpenHomeTrash(const fs::path& home_trash) {
  // Made from the nearest that exists down, every missing one as private as the
  // trash itself.
  std::vector<fs::path> missing;
  struct stat status {};
  // Collects from the deepest up: with just /a there, /a/b/Trash gives /a/b/Trash, then /a/b. The
  // loop below runs backwards, so that /a/b is made before what goes into it.
  for (fs::path at = home_trash; !at.empty() && ::stat(at.c_str(), &status) != 0;
       at = at.parent_path()) {
    missing.push_back(at);
    if (at == at.parent_path()) break;
  }
  for (auto at = missing.rbegin(); at != missing.rend(); ++at) {
    // EEXIST is no failure: another process may have made the directory since the stat above.
    if (::mkdir(at->c_str(), kPrivate) != 0 && errno != EEXIST) {
      return Refusal("cannot make the trash " + home_trash.string() + ": " + std::strerror(errno));
    }
  }
  const Descriptor trash(::open(home_trash.c_str(), kDirectoryFlags));
  if (!trash.valid()) {
    return Refusal("cannot open the trash " + home_trash.string() + ": " + std::strerror(errno));
  }
  return OpenHalves(trash, home_trash);
}

std::optional<fs::path> TopDirectoryOf(const fs::path& directory, dev_t device) {
  struct stat status {};
  if (::stat(directory.c_str(), &status) != 0 || status.st_dev != device) return std::nullopt;
  fs::path top = directory;
  // With /media on another device, /media/usb/x climbs to /media/usb and stops. A parent that
  // cannot be examined also ends the climb, keeping the highest directory confirmed so far.
  for (fs::path parent = top.parent_path(); parent != top; parent = top.parent_path()) {
    if (::stat(parent.c_str(), &status) != 0 || status.st_dev != device) break;
    top = parent;
  }
  return top;
}

TrashOpening OpenTopdirTrash(const fs::path& topdir, uid_t uid) {
  const Descriptor top(::open(topdir.c_str(), kDirectoryFlags));
  if (!top.valid()) {
    return Refusal("no trash on its file system: cannot open " + topdir.string() + ": " +
                   std::strerror(errno));
  }
  const std::string user = std::to_string(uid);
  std::string passed_over;
  // Whenever the descriptor is valid, `passed_over` is still empty, so this return has nothing to
  // carry over.
  if (const Descriptor shared = OpenSharedTrash(top, topdir, user, uid, passed_over);
      shared.valid()) {
    return OpenHalves(shared, topdir / ".Trash" / user);
  }
  const std::string own_name = ".Trash-" + user;
  const Descriptor own = OpenOrMakeBelow(top.get(), own_name);
  TrashOpening opening;
  if (!own.valid()) {
    const int error = errno;
    opening = Refusal("no trash on its file system: " + (topdir / own_name).string() + ": " +
                      WhyNotOpened(top.get(), own_name, error));
  } else if (!OwnedBy(own, uid)) {
    opening =
        Refusal("no trash on its file system: " + (topdir / own_name).string() + " is not yours");
  } else {
    opening = OpenHalves(own, topdir / own_name);
  }
  // Set last, because the branches above assign `opening` as a whole and would wipe it.
  opening.passed_over = std::move(passed_over);
  return opening;
}

}  // namespace mopkit::trash
