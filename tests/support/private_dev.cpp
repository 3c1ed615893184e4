/*
 * Runs a function in a forked child that has built its own /dev, and brings its reports and exit
 * status back. The child calls makePrivateDev and then the body, and sends each report through a
 * pipe. The parent reads the pipe to its end, waits for the child, lets parse turn the bytes into
 * a map, and tells a skip from a result by status 77 together with a "skipped" record.
 */
#include "support/private_dev.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>

namespace svmenu::testing {

namespace fs = std::filesystem;

namespace {

// Continues after partial writes and gives up silently on an error; parse drops a record that was
// cut short that way.
void writeAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

// Records are NAME NUL VALUE NUL.
Report parse(const std::string& bytes) {
  Report report;
  std::size_t at = 0;
  while (at < bytes.size()) {
    const std::size_t nameEnd = bytes.find('\0', at);
    if (nameEnd == std::string::npos) break;
    const std::size_t valueEnd = bytes.find('\0', nameEnd + 1);
    if (valueEnd == std::string::npos) break;
    // Repeated names collect their values in order: records a=1, b=2, a=3 give a the values {1,
    // 3}.
    report[bytes.substr(at, nameEnd - at)].push_back(bytes.substr(nameEnd + 1, valueEnd - nameEnd - 1));
    at = valueEnd + 1;
  }
  return report;
}

// Reads errno, so it must be called before anything else can change it.
std::string failure(const std::string& what) { return what + ": " + std::strerror(errno); }

// In the child: the namespace and the new /dev. Returns what went wrong, or
// "" when all is in place.
std::string makePrivateDev(const fs::path& scratch, bool& skip) {
  // Failures while skip is true mean the host does not allow a private namespace, and the run
  // counts as skipped. Once it is false they are reported as faults.
  skip = true;
  if (::unshare(CLONE_NEWNS) != 0) return failure("unshare(CLONE_NEWNS)");
  // Nothing mounted from here on reaches the host's namespace.
  if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
    // In a chroot whose directory is no mount point of its own.
    if (errno == EINVAL) return std::string("/ is not a mount point (a chroot?), so its mounts cannot be made private");
    return failure("making / private");
  }
  skip = false;
  const fs::path hostDev = scratch / "host-dev";
  fs::create_directories(hostDev);
  // This must come before the tmpfs: once /dev is covered, the host's entries are reached through
  // this bind.
  if (::mount("/dev", hostDev.c_str(), nullptr, MS_BIND | MS_REC, nullptr) != 0) return failure("binding /dev");
  if (::mount("tmpfs", "/dev", "tmpfs", MS_NOSUID, "mode=0755") != 0) return failure("tmpfs on /dev");
  for (const fs::directory_entry& entry : fs::directory_iterator(hostDev)) {
    const fs::path target = fs::path("/dev") / entry.path().filename();
    // The terminals come from an instance of their own, below.
    if (entry.path().filename() == "pts" || entry.path().filename() == "ptmx") continue;
    std::error_code error;
    // Links are recreated, because a bind mount would follow the link and mount what it points to.
    if (entry.is_symlink(error)) {
      fs::create_symlink(fs::read_symlink(entry.path()), target);
      continue;
    }
    // A bind mount needs an existing target of the same kind: a directory for a directory, an
    // empty file for a device or socket.
    if (entry.is_directory(error)) {
      fs::create_directory(target);
    } else {
      const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
      if (fd < 0) return failure("creating " + target.string());
      ::close(fd);
    }
    if (::mount(entry.path().c_str(), target.c_str(), nullptr, MS_BIND | MS_REC, nullptr) != 0)
      return failure("binding " + target.string());
  }
  // A devpts of the namespace's own: a bound /dev/ptmx would still look for
  // its instance beside the host's device node.
  fs::create_directory("/dev/pts");
  // ptmxmode is needed because the ptmx node of a devpts instance otherwise has mode 0000, which
  // keeps unprivileged processes from opening it.
  if (::mount("devpts", "/dev/pts", "devpts", MS_NOSUID | MS_NOEXEC, "newinstance,ptmxmode=0666,mode=0620") != 0)
    return failure("devpts on /dev/pts");
  fs::create_symlink("pts/ptmx", "/dev/ptmx");
  return {};
}

}  // namespace

PrivateDevRun runWithPrivateDev(const fs::path& scratch, const std::function<int(const Reporter& report)>& body) {
  PrivateDevRun run;
  if (::geteuid() != 0) {
    run.skipped = "needs root for a private mount namespace";
    return run;
  }
  int pipeFds[2];
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
    run.skipped = failure("pipe2");
    return run;
  }
  const pid_t child = ::fork();
  if (child < 0) {
    run.skipped = failure("fork");
    return run;
  }
  if (child == 0) {
    ::close(pipeFds[0]);
    const int out = pipeFds[1];
    const Reporter report = [out](const std::string& name, const std::string& value) {
      // The NULs are added as single characters, since a "\0" literal would append nothing. Names
      // and values must not contain a NUL themselves, or the records after it would shift.
      writeAll(out, name + '\0' + value + '\0');
    };
    int status = 1;
    try {
      bool skip = false;
      const std::string fault = makePrivateDev(scratch, skip);
      if (!fault.empty()) {
        report(skip ? "skipped" : "fault", fault);
        ::_exit(skip ? 77 : 1);
      }
      status = body(report);
    } catch (const std::exception& error) {
      // Filesystem exceptions thrown while /dev is being built arrive here too, not just those of
      // the body.
      report("fault", error.what());
      status = 1;
    }
    ::_exit(status);
  }
  ::close(pipeFds[1]);
  std::string bytes;
  char buffer[4096];
  for (;;) {
    // The pipe is drained before waitpid: a child with more to report than the pipe holds would
    // block in write while the parent waited for it. End of file needs every write end closed,
    // which is why the parent closes its own first.
    const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(pipeFds[0]);
  int waitStatus = 0;
  while (::waitpid(child, &waitStatus, 0) < 0 && errno == EINTR) {
  }
  run.report = parse(bytes);
  // A child killed by SIGKILL (9) gives 137.
  run.status = WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : 128 + WTERMSIG(waitStatus);
  // The record is checked as well as the status, so a body that merely returns 77 is not taken for
  // a skip.
  if (run.status == 77 && run.report.contains("skipped")) run.skipped = run.report["skipped"].front();
  return run;
}

}  // namespace svmenu::testing
