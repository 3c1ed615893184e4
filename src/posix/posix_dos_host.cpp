/*
 * Carries a job from its start to its commands through shared state: changeDirectory sets the tool
 * path and interpreter, locking records the directory's identity and descriptor, and the guard and
 * runCommand then use them. The order matters, because the guard is given the identity that the
 * last lock attempt left.
 */
#include "posix/posix_dos_host.h"

#include <unistd.h>

#include <cstdlib>
#include <memory>

#include "base/program_end.h"
#include "posix/change_directory.h"
#include "posix/directory_lock.h"
#include "posix/lock_holder.h"
#include "posix/run_command.h"
#include "posix/setup_copy_finding.h"

namespace svmenu {

void PosixDosHost::changeDirectory(std::string_view dosPath) {
  // Cleared before the mapping, so that the last job's interpreter and directory identity do not
  // pass for this one's.
  interpreter_.reset();
  held_.reset();
  toolHostPath_ = svmenu::changeDirectory(settings_.driveC, dosPath);
  interpreter_.emplace(settings_, ownPath_);
}

const JobInterpreter& PosixDosHost::interpreter() {
  if (!interpreter_) interpreter_.emplace(settings_, ownPath_);
  return *interpreter_;
}

std::string PosixDosHost::currentDirectoryPath() {
  // getcwd(nullptr, 0) allocates what the path needs, however long.
  const std::unique_ptr<char, decltype(&::free)> path(::getcwd(nullptr, 0), &::free);
  return path ? std::string(path.get()) : std::string();
}

DirectoryLock PosixDosHost::lockCurrentDirectory() {
  DirectoryLock lock = lockDirectory(".", &held_);
  // Held weakly, so the host does not itself keep the lock alive.
  lock_ = lockDescriptor(lock);
  return lock;
}

DirectoryLock PosixDosHost::waitForCurrentDirectoryLock(std::optional<std::chrono::seconds> atMost) {
  using Clock = ProcessSignals::Clock;
  std::optional<Clock::time_point> deadline;
  if (atMost) deadline = Clock::now() + *atMost;
  for (;;) {
    DirectoryLock lock = lockDirectory(".", &held_);
    if (lock.outcome != DirectoryLock::Outcome::takenByAnother) {
      lock_ = lockDescriptor(lock);
      return lock;
    }
    const Clock::time_point now = Clock::now();
    // Asked after a try, so a limit of 0 seconds still tries once.
    if (deadline && now >= *deadline) return lock;
    Clock::time_point next = now + retryInterval;
    // With 50 ms left the sleep is 50 ms, not 200, and one last try follows.
    if (deadline && *deadline < next) next = *deadline;
    signals_.wait(-1, next);
    // SIGTERM, 15, ends the program with 143.
    if (const int signal = signals_.terminationSignal()) throw ProgramEnd{128 + signal};
    if (signals_.takeStop()) signals_.stopHere();
  }
}

std::optional<LockHolder> PosixDosHost::currentDirectoryLockHolder() { return flockHolder("."); }

std::optional<SetupCopyFinding> PosixDosHost::setupCopyFinding(std::string_view source, std::string_view target) {
  return findSetupCopyFault(".", source, target);
}

std::optional<UnsafeToolFile> PosixDosHost::unsafeToolFile(std::string_view toolCommand) {
  // What cannot be changed into runs nothing: changeDirectory has said so.
  if (!guard_ || toolHostPath_.empty()) return std::nullopt;
  return guard_(JobFiles{settings_, toolHostPath_, interpreter().path(), toolCommand, held_});
}

int PosixDosHost::runCommand(Console& console, std::string_view command) {
  // The shared pointer keeps the descriptor open until the command returns; -1 stands for no lock
  // held.
  const std::shared_ptr<const FileDescriptor> lock = lock_.lock();
  return svmenu::runCommand(console, signals_, command, interpreter(), jobEnvironment_, lock ? lock->get() : -1);
}

}  // namespace svmenu
