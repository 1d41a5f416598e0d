#pragma once

#include <sys/stat.h>

#include <ctime>
#include <string_view>

#include "platform/trash/desktop_trash.h"
#include "platform/trash/trash_directory.h"

namespace mopkit::trash {

// Renames the entry `name` of `directory_fd` into `trash` under a name no entry there has
// yet (NAME, NAME.2, NAME.3, ...; the stem cut short where NAME.trashinfo would be too
// long for a directory entry), its .trashinfo recording `original_path` (unencoded) and
// `deleted_at` written first. `status` is the entry as the caller checked it: should
// another file have taken its place since, that file is put back and the move refused.
TrashResult MoveIntoTrash(int directory_fd, std::string_view name, const struct stat& status,
                          const TrashDirectory& trash, std::string_view original_path,
                          std::time_t deleted_at);

}  // namespace mopkit::trash
