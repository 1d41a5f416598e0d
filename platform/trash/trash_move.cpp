#include "platform/trash/trash_move.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

#include "platform/trash/trash_info.h"

namespace mopkit::trash {

namespace {

TrashResult Refusal(std::string why) { return {.why = std::move(why)}; }

std::string TrashNameOf(std::string_view name, unsigned variant) {
  std::string trash_name(name);
  if (variant > 1) trash_name += "." + std::to_string(variant);
  return trash_name;
}

// False, with errno set, when not all of `text` could be written.
bool WriteAll(int descriptor, std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = ::write(descriptor, text.data(), text.size());
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return false;
    if (written == 0) {
      errno = EIO;
      return false;
    }
    text.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

// The info file, created as this move's own (O_EXCL) and filled; its errno when not.
int WriteInfoFile(const TrashDirectory& trash, const std::string& info_name,
                  std::string_view text) {
  const int info = ::openat(trash.info.get(), info_name.c_str(),
                            O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (info < 0) return errno;
  int error = WriteAll(info, text) ? 0 : errno;
  if (::close(info) != 0 && error == 0) error = errno;
  if (error != 0) ::unlinkat(trash.info.get(), info_name.c_str(), 0);
  return error;
}

std::string WhyNotMoved(int error) {
  switch (error) {
    case ENOENT:
      return "it is no longer there";
    case EXDEV:
      return "cannot move it into the trash: the trash is on another file system";
    default:
      return std::string("cannot move it into the trash: ") + std::strerror(error);
  }
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

TrashResult MoveIntoTrash(int directory_fd, std::string_view name, const struct stat& status,
                          const TrashDirectory& trash, std::string_view original_path,
                          std::time_t deleted_at) {
  const std::string entry(name);
  const std::string text = TrashInfoText(original_path, deleted_at);
  for (unsigned variant = 1;; ++variant) {
    const std::string trash_name = TrashNameOf(name, variant);
    const std::string info_name = trash_name + ".trashinfo";
    if (const int error = WriteInfoFile(trash, info_name, text); error == EEXIST) {
      continue;
    } else if (error != 0) {
      return Refusal(std::string("cannot write the trash: ") + std::strerror(error));
    }
    // Never in place of anything: a taken name in files/ moves on to the next variant.
    if (::renameat2(directory_fd, entry.c_str(), trash.files.get(), trash_name.c_str(),
                    RENAME_NOREPLACE) != 0) {
      const int error = errno;
      ::unlinkat(trash.info.get(), info_name.c_str(), 0);
      if (error == EEXIST) continue;
      return Refusal(WhyNotMoved(error));
    }
    struct stat moved {};
    if (::fstatat(trash.files.get(), trash_name.c_str(), &moved, AT_SYMLINK_NOFOLLOW) == 0 &&
        SameFile(moved, status)) {
      return {.trashed = true, .trashed_as = trash.path / "files" / trash_name};
    }
    // Another file took the checked one's place before the move: it goes back untouched.
    if (::renameat2(trash.files.get(), trash_name.c_str(), directory_fd, entry.c_str(),
                    RENAME_NOREPLACE) == 0) {
      ::unlinkat(trash.info.get(), info_name.c_str(), 0);
      return Refusal("it changed after it was listed");
    }
    return Refusal(
        "it changed after it was listed, and what took its place is now in the trash as " +
        (trash.path / "files" / trash_name).string());
  }
}

}  // namespace mopkit::trash
