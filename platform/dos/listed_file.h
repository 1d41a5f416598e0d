#pragma once

#include <sys/stat.h>

#include <string>
#include <string_view>

#include "platform/core/owned_fd.h"
#include "platform/dos/directory_names.h"

namespace mopkit::dos {

// A file that a search listed, as it stands now, opened for reading where
// it is still the very file that was listed.
struct ListedFile {
  enum class State {
    kOpened,      // `fd` reads the listed file
    kNotListed,   // the name is not one a search listed (or its directory was let go)
    kGone,        // nothing of that name is there any more
    kNotAFile,    // a directory, a link, a pipe or a device: never opened
    kChanged,     // replaced, rewritten or renamed over since it was listed
    kUnreadable,  // the host would not tell or open it
  };
  State state = State::kNotListed;
  // The host name the DOS name stands for (known from the listing on).
  std::string host_name;
  // The entry as it is now, a link not followed: set but for kNotListed,
  // kGone and kUnreadable.
  struct stat status {};
  OwnedFd fd;
};

// Opens the entry `name` of the open `directory` only if it is a regular
// file, without following a link, waiting on a pipe or taking a terminal,
// and only while both the entry and what was opened are `listed`.
ListedFile OpenListedEntry(int directory, std::string_view name, const EntryIdentity& listed);

}  // namespace mopkit::dos
