#include "svcmd/file_replacement.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string_view>
#include <vector>

#include "console/output.h"
#include "svcmd/file_descriptor.h"

namespace svmenu::svcmd {

namespace {

using Side = ReplacementFailure::Side;

// Holds the signals that would end the program while a temporary file
// exists; restores the old mask (and so lets a pending one through) at the
// end of the scope.
class SignalsHeld {
public:
  SignalsHeld() {
    sigset_t held;
    sigemptyset(&held);
    for (int signal : {SIGINT, SIGQUIT, SIGTERM, SIGHUP}) sigaddset(&held, signal);
    sigprocmask(SIG_BLOCK, &held, &old_);
  }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;
  ~SignalsHeld() { sigprocmask(SIG_SETMASK, &old_, nullptr); }

private:
  sigset_t old_;
};

// A temporary file that is removed again unless it was renamed into place.
class TemporaryFile {
public:
  explicit TemporaryFile(const std::string& destinationPath) {
    const auto slash = destinationPath.rfind('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    path_ = destinationPath.substr(0, nameStart) + "." + destinationPath.substr(nameStart) + ".XXXXXX";
    fd_ = FileDescriptor(mkostemp(path_.data(), O_CLOEXEC));
    if (!fd_) error_ = errno;
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  ~TemporaryFile() {
    fd_.close();
    if (error_ == 0 && !renamed_) unlink(path_.c_str());
  }

  int error() const { return error_; }  // 0 once created
  int fd() const { return fd_.get(); }

  // Closes the file and renames it over `destinationPath`; errno on failure.
  int renameTo(const std::string& destinationPath) {
    if (!fd_.close()) return errno;
    if (rename(path_.c_str(), destinationPath.c_str()) != 0) return errno;
    renamed_ = true;
    return 0;
  }

private:
  std::string path_;
  FileDescriptor fd_;
  int error_ = 0;
  bool renamed_ = false;
};

std::optional<ReplacementFailure> copyContents(int sourceFd, int targetFd) {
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

// Makes the rename itself durable. A file system that cannot sync a
// directory has done what it can; the copy stands either way.
void syncDirectoryOf(const std::string& path) {
  const auto slash = path.rfind('/');
  const std::string directory = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  FileDescriptor dir(open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir) fsync(dir.get());
}

}  // namespace

std::optional<ReplacementFailure> replaceWithCopy(int sourceFd, const std::string& destinationPath,
                                                  mode_t mode) {
  SignalsHeld held;
  TemporaryFile temporary(destinationPath);
  if (temporary.error() != 0) return ReplacementFailure{Side::destination, temporary.error()};
  if (fchmod(temporary.fd(), mode) != 0) return ReplacementFailure{Side::destination, errno};
  if (auto failure = copyContents(sourceFd, temporary.fd())) return failure;
  if (fsync(temporary.fd()) != 0) return ReplacementFailure{Side::destination, errno};
  if (const int error = temporary.renameTo(destinationPath); error != 0) {
    return ReplacementFailure{Side::destination, error};
  }
  syncDirectoryOf(destinationPath);
  return std::nullopt;
}

}  // namespace svmenu::svcmd
