#include "menu/job_steps.h"

#include <chrono>

#include "base/program_end.h"

namespace svmenu {

namespace {

using Clock = std::chrono::steady_clock;

// The failed copy as the log tells it: the command, its status, and what
// the host finds of its two files right after it.
FailedSetupCopy failedCopy(DosHost& host, const MenuEntry& row, std::string_view directory, int status) {
  const std::string_view source = setupFileOf(row);
  return {row.setupCopy, status, source, setupTargetName, directory,
          host.setupCopyFinding(source, setupTargetName)};
}

}  // namespace

JobOutcome runJobForStarter(DosHost& host, const MenuEntry& row, JobLog& log, JobStarter& starter) {
  using Kind = JobOutcome::Kind;
  const LoggedJob job{row.number, row.logName};
  host.changeDirectory(toolDirectory);
  const std::string directory = host.currentDirectoryPath();
  DirectoryLock lock = host.lockCurrentDirectory();
  // How long the job waited for another's lock, when it did.
  std::optional<Clock::duration> waited;
  if (lock.outcome == DirectoryLock::Outcome::takenByAnother) {
    if (const std::optional<LockWait> wait = starter.lockWait()) {
      // The holder is looked up before the starter says that it waits, so
      // that the log names the job that was there when the wait began.
      log.lockWaitBegan(job, directory, wait->atMost, host.currentDirectoryLockHolder());
      starter.waitingForLock();
      const auto began = Clock::now();
      try {
        lock = host.waitForCurrentDirectoryLock(wait->atMost);
      } catch (const ProgramEnd&) {
        log.lockWaitEnded(job, directory, Clock::now() - began, LockWaitEnd::askedToEnd);
        log.endAskedBeforeTool(job);
        throw;
      }
      waited = Clock::now() - began;
    }
  }
  if (lock.outcome == DirectoryLock::Outcome::takenByAnother) {
    if (waited) log.lockWaitEnded(job, directory, *waited, LockWaitEnd::stillTaken);
    log.lockTaken(job, directory, host.currentDirectoryLockHolder());
    return {Kind::lockTaken, 0, {}};
  }
  if (auto unsafe = host.unsafeToolFile(row.toolCommand)) {
    if (waited) log.lockWaitEnded(job, directory, *waited, LockWaitEnd::refusedAfter);
    log.unsafeToolFileRefused(job, directory, *unsafe);
    return {Kind::unsafeToolFile, 0, std::move(*unsafe)};
  }
  if (waited) log.lockWaitEnded(job, directory, *waited, LockWaitEnd::jobStarts);
  log.jobStarted(job, directory);
  int copyStatus = 0;
  try {
    copyStatus = host.runCommand(starter.console(), row.setupCopy);
  } catch (const ProgramEnd& end) {
    if (end.commandStatus && *end.commandStatus != 0)
      log.setupCopyFailed(job, failedCopy(host, row, directory, *end.commandStatus));
    else
      log.endAskedBeforeTool(job);
    throw;
  }
  if (copyStatus != 0) {
    log.setupCopyFailed(job, failedCopy(host, row, directory, copyStatus));
    return {Kind::setupCopyFailed, copyStatus, {}};
  }
  starter.beforeTool();
  const auto started = Clock::now();
  int status = 0;
  try {
    status = host.runCommand(starter.console(), row.toolCommand);
  } catch (const ProgramEnd& end) {
    // Asked before the tool started (between the commands), or while it ran.
    if (end.commandStatus)
      log.toolEnded(job, row.toolCommand, *end.commandStatus, Clock::now() - started);
    else
      log.endAskedBeforeTool(job);
    throw;
  }
  log.toolEnded(job, row.toolCommand, status, Clock::now() - started);
  return {Kind::toolEnded, status, {}};
}

}  // namespace svmenu
