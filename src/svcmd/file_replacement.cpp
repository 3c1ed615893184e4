#include "svcmd/file_replacement.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "posix/file_descriptor.h"
#include "posix/output.h"

namespace svmenu::svcmd {

namespace {

using Side = ReplacementFailure::Side;

// Holds, while a temporary file exists, the signals that would end the
// program and leave it behind: SIGINT, SIGQUIT, SIGTERM and SIGHUP are let
// through at the end of the scope (the old mask is put back), when the copy
// is over either way. SIGXFSZ, which a write past the file size limit raises,
// is taken and dropped instead: its write has failed with EFBIG, and that
// failure is reported like any other.
class SignalsHeld {
public:
  SignalsHeld() {
    sigemptyset(&old_);
    sigset_t held;
    sigemptyset(&held);
    for (int signal : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGXFSZ}) sigaddset(&held, signal);
    sigprocmask(SIG_BLOCK, &held, &old_);
  }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;
  ~SignalsHeld() {
    if (!sigismember(&old_, SIGXFSZ)) {
      sigset_t limit;
      sigemptyset(&limit);
      sigaddset(&limit, SIGXFSZ);
      const timespec now{0, 0};
      while (sigtimedwait(&limit, nullptr, &now) == SIGXFSZ) {
      }
    }
    sigprocmask(SIG_SETMASK, &old_, nullptr);
  }

private:
  sigset_t old_{};
};

std::string directoryOf(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, slash + 1);
}

// Six characters of a temporary name; another try gives others.
std::string nameSuffix(unsigned attempt) {
  static constexpr std::string_view letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  auto value = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
               (static_cast<std::uint64_t>(getpid()) << 32) ^ (std::uint64_t{attempt} * 0x9e3779b97f4a7c15u);
  value ^= value >> 31;
  value *= 0xbf58476d1ce4e5b9u;
  value ^= value >> 29;
  std::string suffix;
  for (int i = 0; i < 6; ++i, value /= letters.size()) suffix += letters[value % letters.size()];
  return suffix;
}

// The file the new contents go to, beside the destination, removed again
// unless it was renamed into place. Where the file system offers it, the
// file has no name at all until it is complete (O_TMPFILE), so that nothing
// is left behind even by SIGKILL; elsewhere it is named ".NAME.XXXXXX" from
// the start.
class TemporaryFile {
public:
  explicit TemporaryFile(const std::string& destinationPath) {
    const auto slash = destinationPath.rfind('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    prefix_ = destinationPath.substr(0, nameStart) + "." + destinationPath.substr(nameStart) + ".";
    // The unnamed file is named later through /proc/self/fd; without it the
    // file could not be named at all.
    if (access("/proc/self/fd", X_OK) == 0) {
      fd_ = FileDescriptor(open(directoryOf(destinationPath).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
      if (fd_) return;
    }
    path_ = prefix_ + "XXXXXX";
    fd_ = FileDescriptor(mkostemp(path_.data(), O_CLOEXEC));
    if (!fd_) error_ = errno;
    named_ = static_cast<bool>(fd_);
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  ~TemporaryFile() {
    fd_.close();
    if (named_ && !renamed_) unlink(path_.c_str());
  }

  int error() const { return error_; }  // 0 once created
  int fd() const { return fd_.get(); }

  // Names the file if it has no name yet, closes it and renames it over
  // `destinationPath`; errno on failure.
  int renameTo(const std::string& destinationPath) {
    if (!named_) {
      if (const int error = giveName(); error != 0) return error;
    }
    if (!fd_.close()) return errno;
    if (rename(path_.c_str(), destinationPath.c_str()) != 0) return errno;
    renamed_ = true;
    return 0;
  }

private:
  // Links the unnamed file in under a temporary name: link(2) cannot replace
  // the destination, the rename after it does.
  int giveName() {
    const std::string self = "/proc/self/fd/" + std::to_string(fd_.get());
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
      path_ = prefix_ + nameSuffix(attempt);
      if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path_.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        named_ = true;
        return 0;
      }
      if (errno != EEXIST) return errno;
    }
    return EEXIST;
  }

  std::string prefix_;
  std::string path_;
  FileDescriptor fd_;
  int error_ = 0;
  bool named_ = false;
  bool renamed_ = false;
};

// Copies through a buffer of ours, from where the descriptors stand: for a
// source or a file system that the kernel's own copy refuses, and to tell
// a failed read from a failed write.
std::optional<ReplacementFailure> copyThroughBuffer(int sourceFd, int targetFd) {
  std::vector<char> buffer(64 * 1024);
  for (;;) {
    const ssize_t got = read(sourceFd, buffer.data(), buffer.size());
    if (got < 0) {
      if (errno == EINTR) continue;
      return ReplacementFailure{Side::source, errno};
    }
    if (got == 0) return std::nullopt;
    if (!writeAll(targetFd, std::string_view(buffer.data(), static_cast<std::size_t>(got)))) {
      return ReplacementFailure{Side::destination, errno};
    }
  }
}

// The copy is made in parts of this size, and each whole part is given to
// the disk as soon as it is in, while the next is copied: the sync at the end
// then waits only for what is still being written. A setup file is one part.
constexpr std::size_t partSize = 512 * 1024;

// Copies everything from the source's offset on. The kernel copies it
// where it can (copy_file_range: the data never comes out to us), advancing
// both offsets by what it copied. Where it refuses (EXDEV between file
// systems, EINVAL for a pipe, ENOSYS, EOPNOTSUPP) or fails part-way, the
// rest goes through the buffer from where it stopped: a lasting failure then
// fails again there, reported for the side it belongs to (the kernel's copy
// does not say which). A first call that copies nothing at all is no proof
// of an empty source, since a file may report a size smaller than what it
// reads, so the buffer makes sure.
std::optional<ReplacementFailure> copyContents(int sourceFd, int targetFd) {
  bool copied = false;
  for (;;) {
    const ssize_t got = copy_file_range(sourceFd, nullptr, targetFd, nullptr, partSize, 0);
    if (got > 0) {
      copied = true;
      // Only starts the writing: what it fails to write, the sync reports.
      if (static_cast<std::size_t>(got) == partSize) sync_file_range(targetFd, 0, 0, SYNC_FILE_RANGE_WRITE);
      continue;
    }
    if (got == 0 && copied) return std::nullopt;
    return copyThroughBuffer(sourceFd, targetFd);
  }
}

// Makes the rename itself durable. A file system that cannot sync a
// directory has done what it can; the copy stands either way.
void syncDirectoryOf(const std::string& path) {
  FileDescriptor dir(open(directoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir) fsync(dir.get());
}

}  // namespace

std::optional<ReplacementFailure> replaceWithCopy(int sourceFd, const std::string& destinationPath,
                                                  const KeptAttributes& kept, off_t expectedSize) {
  SignalsHeld held;
  TemporaryFile temporary(destinationPath);
  if (temporary.error() != 0) {
    const bool existing = kept.owner.has_value();
    return ReplacementFailure{existing && temporary.error() == EACCES ? Side::placement : Side::destination,
                              temporary.error()};
  }
  if (kept.owner || kept.group) {
    struct stat made {};
    if (fstat(temporary.fd(), &made) != 0) return ReplacementFailure{Side::destination, errno};
    const uid_t owner = kept.owner && *kept.owner != made.st_uid ? *kept.owner : static_cast<uid_t>(-1);
    const gid_t group = kept.group && *kept.group != made.st_gid ? *kept.group : static_cast<gid_t>(-1);
    if ((owner != static_cast<uid_t>(-1) || group != static_cast<gid_t>(-1)) && fchown(temporary.fd(), owner, group) != 0) {
      return ReplacementFailure{errno == EPERM ? Side::placement : Side::destination, errno};
    }
  }
  // After the owner: a change of owner may clear bits of the mode.
  if (fchmod(temporary.fd(), kept.mode) != 0) return ReplacementFailure{Side::destination, errno};
  // A source of more than one part gets its room at once, beyond the file's
  // size (which stays what has been copied), so that the parts written early
  // lie together on the disk and are not placed anew one by one. Only a
  // reservation: where the file system makes none, the copy goes on, and a
  // full disk is reported by the write that meets it. Room reserved for a
  // source that shrank meanwhile stays past the end of the new file until it
  // is replaced in turn.
  if (expectedSize > static_cast<off_t>(partSize)) fallocate(temporary.fd(), FALLOC_FL_KEEP_SIZE, 0, expectedSize);
  if (auto failure = copyContents(sourceFd, temporary.fd())) return failure;
  if (fsync(temporary.fd()) != 0) return ReplacementFailure{Side::destination, errno};
  if (const int error = temporary.renameTo(destinationPath); error != 0) {
    return ReplacementFailure{Side::destination, error};
  }
  syncDirectoryOf(destinationPath);
  return std::nullopt;
}

std::optional<ReplacementFailure> rewriteInPlace(int sourceFd, const std::string& destinationPath,
                                                 dev_t expectedDevice, ino_t expectedInode) {
  SignalsHeld held;
  // O_NOFOLLOW: a link put in the file's place is not written through.
  FileDescriptor target(open(destinationPath.c_str(), O_WRONLY | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
  if (!target) return ReplacementFailure{Side::destination, errno};
  struct stat opened {};
  if (fstat(target.get(), &opened) != 0) return ReplacementFailure{Side::destination, errno};
  // Only the regular file looked at before: no FIFO, device or newcomer.
  if (!S_ISREG(opened.st_mode) || opened.st_dev != expectedDevice || opened.st_ino != expectedInode) {
    return ReplacementFailure{Side::destination, EBUSY};
  }
  // Of the flags F_SETFL sets, the open gave only O_NONBLOCK: none clears it.
  fcntl(target.get(), F_SETFL, 0);
  if (auto failure = copyContents(sourceFd, target.get())) return failure;
  const off_t written = lseek(target.get(), 0, SEEK_CUR);
  if (written < 0) return ReplacementFailure{Side::destination, errno};
  if (ftruncate(target.get(), written) != 0) return ReplacementFailure{Side::destination, errno};
  if (fsync(target.get()) != 0) return ReplacementFailure{Side::destination, errno};
  if (!target.close()) return ReplacementFailure{Side::destination, errno};
  return std::nullopt;
}

}  // namespace svmenu::svcmd
