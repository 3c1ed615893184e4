/*
 * Takes an exclusive flock on a directory without waiting and wraps the open descriptor in a
 * FlockHold, which the caller owns through the returned DirectoryLock. lockDescriptor later gets
 * that descriptor back out of the hold.
 */
#include "posix/directory_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <utility>

#include "posix/file_descriptor.h"

namespace svmenu {

namespace {

// The open directory whose lock this menu holds; closing it, and every
// descriptor the job's commands inherited of it, releases the lock.
class FlockHold final : public LockHold {
public:
  explicit FlockHold(FileDescriptor directory)
      : directory_(std::make_shared<const FileDescriptor>(std::move(directory))) {}

  std::weak_ptr<const FileDescriptor> directory() const { return directory_; }

private:
  // Shared so that directory() can hand out weak pointers, which expire with the hold and do not
  // keep the descriptor open themselves.
  std::shared_ptr<const FileDescriptor> directory_;
};

int tryLock(int fd) {
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return 0;
    if (errno != EINTR) return errno;
  }
}

}  // namespace

FileDescriptor openForLock(const std::string& path) {
  return FileDescriptor(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

DirectoryLock lockDirectory(const std::string& path, std::optional<FileIdentity>* held) {
  FileDescriptor directory = openForLock(path);
  if (held != nullptr) {
    if (directory) {
      *held = identityOf(directory.get());
    } else {
      // O_PATH needs no read permission on the directory itself, so an unreadable one still gets
      // an identity although it cannot be locked.
      const FileDescriptor named(::open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
      *held = named ? identityOf(named.get()) : std::nullopt;
    }
  }
  if (!directory) return {DirectoryLock::Outcome::unavailable, nullptr};
  const int error = tryLock(directory.get());
  if (error == 0) return {DirectoryLock::Outcome::held, std::make_unique<FlockHold>(std::move(directory))};
  // flock goes by open file description, so a second open of the directory in this same process is
  // refused too.
  if (error == EWOULDBLOCK) return {DirectoryLock::Outcome::takenByAnother, nullptr};
  return {DirectoryLock::Outcome::unavailable, nullptr};
}

std::weak_ptr<const FileDescriptor> lockDescriptor(const DirectoryLock& lock) {
  if (const auto* hold = dynamic_cast<const FlockHold*>(lock.hold.get())) return hold->directory();
  return {};
}

}  // namespace svmenu
