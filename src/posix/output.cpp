/*
 * Repeats write(2) on the shrinking rest of the text until it is empty or an error ends it.
 */
#include "posix/output.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace svmenu {

bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written >= 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
      continue;
    }
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      // The result is not needed: a broken pipe also wakes poll, and the next write reports it.
      pollfd room{fd, POLLOUT, 0};
      ::poll(&room, 1, -1);
      continue;
    }
    return false;
  }
  return true;
}

}  // namespace svmenu
