#include "platform/trash/trash_move.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <string>
#include <utility>

#include "platform/core/utf8.h"
#include "platform/trash/trash_info.h"

namespace mopkit::trash {

namespace {

TrashResult Refusal(std::string why) { return {.moved = Attempt::Failed(std::move(why))}; }

constexpr std::string_view kInfoExtension = ".trashinfo";
// The longest name in files/ whose info file's name still fits a directory entry.
constexpr size_t kLongestTrashName = NAME_MAX - kInfoExtension.size();
// An extension longer than this is no type a name is known by, and is cut like the rest.
constexpr size_t kLongestKeptExtension = 16;

// NAME, NAME.2, NAME.3, ...; a name too long for its info file loses the end of its stem
// (never part of a UTF-8 character), keeping its extension. The info file's Path keeps
// it whole.
std::string TrashNameOf(std::string_view name, unsigned variant) {
  const std::string mark = variant > 1 ? "." + std::to_string(variant) : "";
  if (name.size() + mark.size() <= kLongestTrashName) return std::string(name) + mark;
  const size_t dot = name.rfind('.');
  const std::string_view extension =
      dot != std::string_view::npos && dot > 0 && name.size() - dot <= kLongestKeptExtension
          ? name.substr(dot)
          : std::string_view{};
  size_t kept = kLongestTrashName - mark.size() - extension.size();
  while (kept > 0 && IsUtf8Continuation(static_cast<unsigned char>(name[kept]))) --kept;
  return std::string(name.substr(0, kept)) + std::string(extension) + mark;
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
    const std::string info_name = trash_name + std::string(kInfoExtension);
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
      return {.moved = Attempt::Worked(), .trashed_as = trash.path / "files" / trash_name};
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
