#include "platform/trash/desktop_trash.h"

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <system_error>
#include <utility>

#include "platform/trash/trash_directory.h"
#include "platform/trash/trash_move.h"

namespace mopkit::trash {

namespace fs = std::filesystem;

namespace {

TrashResult Refusal(std::string why) { return {.moved = Attempt::Failed(std::move(why))}; }

// A name that leads anywhere but to an entry of the directory itself would have the move
// take something that was never listed.
bool IsEntryName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

std::optional<TrashUser> TrashUserFromEnvironment() {
  const uid_t uid = ::getuid();
  if (const char* data = std::getenv("XDG_DATA_HOME"); data && fs::path(data).is_absolute()) {
    return TrashUser{.home_trash = fs::path(data) / "Trash", .uid = uid};
  }
  if (const char* home = std::getenv("HOME"); home && fs::path(home).is_absolute()) {
    return TrashUser{.home_trash = fs::path(home) / ".local/share/Trash", .uid = uid};
  }
  return std::nullopt;
}

TrashResult MoveToTrash(int directory_fd, std::string_view name, const fs::path& directory_path,
                        const struct stat& status, const TrashUser& user, std::time_t deleted_at) {
  if (!IsEntryName(name)) return Refusal("not the name of an entry in its folder");
  // The path the .trashinfo records, and the walk up to the top directory, must be those
  // of the very directory held open.
  std::error_code error;
  const fs::path directory = fs::canonical(directory_path, error);
  struct stat held {};
  struct stat named {};
  if (error || ::fstat(directory_fd, &held) != 0 || ::stat(directory.c_str(), &named) != 0 ||
      !SameFile(held, named)) {
    return Refusal("its folder is no longer at " + directory_path.string());
  }
  const fs::path original = directory / fs::path(std::string(name));

  if (DeviceOfNearestExisting(user.home_trash) == status.st_dev) {
    const TrashOpening home = OpenHomeTrash(user.home_trash);
    if (!home.trash) return Refusal(home.why);
    return MoveIntoTrash(directory_fd, name, status, *home.trash, original.native(), deleted_at);
  }
  const std::optional<fs::path> topdir = TopDirectoryOf(directory, status.st_dev);
  if (!topdir) return Refusal("no trash on its file system");
  const TrashOpening opening = OpenTopdirTrash(*topdir, user.uid);
  // Relative to the top directory, so that the record stays true when the file system is
  // mounted elsewhere later, as removable and network volumes are.
  TrashResult result =
      opening.trash ? MoveIntoTrash(directory_fd, name, status, *opening.trash,
                                    original.lexically_relative(*topdir).native(), deleted_at)
                    : Refusal(opening.why);
  result.passed_over = opening.passed_over;
  return result;
}

}  // namespace mopkit::trash
