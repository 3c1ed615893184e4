#include "menu/job_steps.h"

#include <chrono>

#include "base/program_end.h"

namespace svmenu {

JobOutcome runJobForStarter(DosHost& host, const MenuEntry& row, JobLog& log, JobStarter& starter) {
  using Kind = JobOutcome::Kind;
  const LoggedJob job{row.number, row.logName};
  host.changeDirectory(toolDirectory);
  const std::string directory = host.currentDirectoryPath();
  DirectoryLock lock = host.lockCurrentDirectory();
  if (lock.outcome == DirectoryLock::Outcome::takenByAnother) {
    if (const std::optional<LockWait> wait = starter.lockWait()) {
      starter.waitingForLock();
      try {
        lock = host.waitForCurrentDirectoryLock(wait->atMost);
      } catch (const ProgramEnd&) {
        log.endAskedBeforeTool(job);
        throw;
      }
    }
  }
  if (lock.outcome == DirectoryLock::Outcome::takenByAnother) {
    log.lockTaken(job, directory);
    return {Kind::lockTaken, 0, {}};
  }
  if (auto unsafe = host.unsafeToolFile(row.toolCommand)) {
    log.unsafeToolFileRefused(job, directory, *unsafe);
    return {Kind::unsafeToolFile, 0, std::move(*unsafe)};
  }
  log.jobStarted(job, directory);
  int copyStatus = 0;
  try {
    copyStatus = host.runCommand(starter.console(), row.setupCopy);
  } catch (const ProgramEnd& end) {
    if (end.commandStatus && *end.commandStatus != 0) log.setupCopyFailed(job, *end.commandStatus);
    else log.endAskedBeforeTool(job);
    throw;
  }
  if (copyStatus != 0) {
    log.setupCopyFailed(job, copyStatus);
    return {Kind::setupCopyFailed, copyStatus, {}};
  }
  starter.beforeTool();
  const auto started = std::chrono::steady_clock::now();
  int status = 0;
  try {
    status = host.runCommand(starter.console(), row.toolCommand);
  } catch (const ProgramEnd& end) {
    // Asked before the tool started (between the commands), or while it ran.
    if (end.commandStatus)
      log.toolEnded(job, row.toolCommand, *end.commandStatus, std::chrono::steady_clock::now() - started);
    else
      log.endAskedBeforeTool(job);
    throw;
  }
  log.toolEnded(job, row.toolCommand, status, std::chrono::steady_clock::now() - started);
  return {Kind::toolEnded, status, {}};
}

}  // namespace svmenu
