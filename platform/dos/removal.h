#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "platform/core/attempt.h"

namespace mopkit::dos {

// What became of one file that a program asked DOS to delete: the kernel's
// own account, for the launcher's record of the run.
struct Removal {
  enum class Outcome { kDeleted, kTrashed, kWouldDelete, kWouldTrash, kKept };
  Outcome outcome = Outcome::kKept;
  // Where the file is (or was) on the host, as the directory it was listed
  // in is named now.
  std::filesystem::path host_path;
  // Its size in bytes; -1 when nothing tells.
  int64_t size = -1;
  // Why it was kept, in the host's words.
  std::string why;
};

// How the kernel removes what a program deletes.
struct RemovalPolicy {
  // Everything is checked as for a delete, and the delete reported done,
  // but nothing is removed.
  bool dry_run = false;
  // Set: the entry `name` of the open `directory` (at `directory_path`,
  // `status` as fstatat gave it of the entry itself, a symbolic link not
  // followed) is moved there instead of unlinked, or why it could not be.
  using MoveAside = std::function<Attempt(int directory, std::string_view name,
                                          const std::filesystem::path& directory_path,
                                          const struct stat& status)>;
  MoveAside move_aside;
  // Told of every file a program asked to delete, as it happens. A removal
  // runs, from the check of the file to the end of this call, with every
  // signal held that can be, so that none lands between the two.
  std::function<void(const Removal&)> on_removal;
};

}  // namespace mopkit::dos
