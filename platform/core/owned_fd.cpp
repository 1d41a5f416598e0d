/*
 * Closes the held descriptor on destruction or before a move replaces it; a negative value means
 * none.
 */
#include "platform/core/owned_fd.h"

#include <unistd.h>

#include <utility>

namespace mopkit {

OwnedFd::~OwnedFd() {
  if (fd_ >= 0) ::close(fd_);
}

OwnedFd& OwnedFd::operator=(OwnedFd&& other) noexcept {
  // A self-move would otherwise close the descriptor it keeps.
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.release();
  }
  return *this;
}

int OwnedFd::release() { return std::exchange(fd_, -1); }

}  // namespace mopkit
