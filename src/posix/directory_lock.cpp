#include "posix/directory_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace svmenu {

namespace {

// The open directory whose lock this menu holds; closing it releases the lock.
class FlockHold final : public LockHold {
public:
  explicit FlockHold(int fd) : fd_(fd) {}
  ~FlockHold() override { ::close(fd_); }
  FlockHold(const FlockHold&) = delete;
  FlockHold& operator=(const FlockHold&) = delete;

private:
  int fd_;
};

int tryLock(int fd) {
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return 0;
    if (errno != EINTR) return errno;
  }
}

}  // namespace

DirectoryLock lockDirectory(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return {DirectoryLock::Outcome::unavailable, nullptr};
  auto hold = std::make_unique<FlockHold>(fd);
  const int error = tryLock(fd);
  if (error == 0) return {DirectoryLock::Outcome::held, std::move(hold)};
  if (error == EWOULDBLOCK) return {DirectoryLock::Outcome::takenByAnother, nullptr};
  return {DirectoryLock::Outcome::unavailable, nullptr};
}

}  // namespace svmenu
