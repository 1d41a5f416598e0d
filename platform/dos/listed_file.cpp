#include "platform/dos/listed_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace mopkit::dos {

ListedFile OpenListedEntry(int directory, std::string_view name, const EntryIdentity& listed) {
  using State = ListedFile::State;
  ListedFile file{
      .state = State::kUnreadable, .host_name = std::string(name), .status = {}, .fd = {}};
  const char* host = file.host_name.c_str();
  if (::fstatat(directory, host, &file.status, AT_SYMLINK_NOFOLLOW) != 0) {
    file.state = errno == ENOENT ? State::kGone : State::kUnreadable;
    return file;
  }
  // Opening a pipe or a device could wait for ever, or do something.
  if (!S_ISREG(file.status.st_mode)) {
    file.state = State::kNotAFile;
    return file;
  }
  if (IdentityOf(file.status) != listed) {
    file.state = State::kChanged;
    return file;
  }
  OwnedFd fd(::openat(directory, host, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (fd.get() < 0) {
    // A link or another file put in its place between the look and the open.
    file.state = errno == ENOENT  ? State::kGone
                 : errno == ELOOP ? State::kChanged
                                  : State::kUnreadable;
    return file;
  }
  struct stat opened {};
  if (::fstat(fd.get(), &opened) != 0) return file;
  if (!S_ISREG(opened.st_mode) || IdentityOf(opened) != listed) {
    file.state = State::kChanged;
    file.status = opened;
    return file;
  }
  file.status = opened;
  file.fd = std::move(fd);
  file.state = State::kOpened;
  return file;
}

}  // namespace mopkit::dos
