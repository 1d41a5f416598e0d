#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/attempt.h"

namespace mopkit::trash {

// Where this user's trashes are: the home trash ($XDG_DATA_HOME/Trash, or
// $HOME/.local/share/Trash when XDG_DATA_HOME is unset or empty or not absolute) and
// the uid.
struct TrashUser {
  std::filesystem::path home_trash;
  uid_t uid = 0;
};
// From the environment and getuid(); nullopt when neither variable gives an
// absolute path.
std::optional<TrashUser> TrashUserFromEnvironment();

struct TrashResult {
  // Why not, in plain host words ("no trash on its file system", "cannot write the
  // trash: ...").
  Attempt moved;
  // Where the file went (…/files/NAME) when trashed.
  std::filesystem::path trashed_as;
  // The shared trash of the file system's top directory, passed over because it failed a
  // check, and that check, in one line to show the user; empty when there was none to
  // pass over.
  std::string passed_over;
};

// Moves the entry `name` of the open directory `directory_fd` into the trash of its file
// system. `directory_path` is that directory's absolute host path (for the .trashinfo
// Path and for finding the top directory of its mount); `status` is what
// fstatat(directory_fd, name, AT_SYMLINK_NOFOLLOW) gave the caller, who has already
// checked it is the listed file; `deleted_at` is the deletion time written in
// DeletionDate (local time, YYYY-MM-DDThh:mm:ss).
//
// The home trash takes what lies on its own file system; anything else goes to the trash
// at the top directory of its mount. It is only ever renamed: never copied,
// never unlinked.
TrashResult MoveToTrash(int directory_fd, std::string_view name,
                        const std::filesystem::path& directory_path, const struct stat& status,
                        const TrashUser& user, std::time_t deleted_at);

}  // namespace mopkit::trash
