#include "menu/launch_job.h"

#include <algorithm>
#include <chrono>
#include <iterator>

#include "base/program_end.h"

namespace svmenu {

namespace {

// The PC menu picked a choice's commands with a chain of tests, on 1, then
// 2, then 4, that fell through to the incremental backup's; so a choice that
// names no job (the end entry's, 0, any stray value) still gets that row, and
// never a fault.
constexpr std::int16_t fallbackJob = 3;
static_assert(!menuEntryTable[fallbackJob - 1].toolCommand.empty(), "the fallback row runs a job");

// A line of its own under whatever is on the screen (a child's output, or
// the cleared screen with the cursor on row 12), the bells, then one key,
// and nothing of what came with it.
void showLineUntilKey(Console& console, std::string_view line, int bells = 0) {
  if (console.cursorColumn() != 1) console.writeLine("");
  console.writeLine(line);
  for (int i = 0; i < bells; ++i) console.beep();
  console.waitKey();
  console.discardPendingKeys();
}

}  // namespace

const MenuEntry& jobRow(std::int16_t choice) {
  for (const MenuEntry& entry : menuEntryTable) {
    if (entry.number == choice && !entry.toolCommand.empty()) return entry;
  }
  return menuEntryTable[fallbackJob - 1];
}

std::string toolFailedLine(int status) { return "The tool ended with status " + std::to_string(status) + "."; }

bool launchJob(Console& console, DosHost& host, std::int16_t choice, JobLog& log) {
  const MenuEntry& row = jobRow(choice);
  const LoggedJob job{row.number, row.logName};
  host.changeDirectory(toolDirectory);
  const std::string directory = host.currentDirectoryPath();
  DirectoryLock lock = host.lockCurrentDirectory();
  if (lock.outcome == DirectoryLock::Outcome::takenByAnother) {
    log.lockTaken(job, directory);
    showLineUntilKey(console, lockTakenLine);
    return false;
  }
  if (const auto changeable = host.changeableToolFile(toolDirectory)) {
    if (changeable->openToOthers.empty()) {
      log.changeableFileRefused(job, directory, changeable->path);
    } else {
      log.openFileRefused(job, directory, changeable->path, changeable->openToOthers);
    }
    showLineUntilKey(console, changeableFilesLine);
    return false;
  }
  log.jobStarted(job, directory);
  // The copy's report, if any, appears from row 12 where the cycle left the
  // cursor, in the colours of the cleared screen.
  int copyStatus = 0;
  try {
    copyStatus = host.runCommand(console, row.setupCopy);
  } catch (const ProgramEnd& end) {
    if (end.commandStatus && *end.commandStatus != 0) log.setupCopyFailed(job, *end.commandStatus);
    else log.endAskedBeforeTool(job);
    throw;
  }
  if (copyStatus != 0) {
    log.setupCopyFailed(job, copyStatus);
    // Keys typed ahead were for the tool, which does not run: none of them
    // may hide the report before it has been seen.
    console.keepChildOutput();
    console.discardPendingKeys();
    const bool stopped = std::ranges::find(copyStoppedStatuses, copyStatus) != std::end(copyStoppedStatuses);
    showLineUntilKey(console, stopped ? copyStoppedLine : setupFailedLine);
    return false;
  }
  console.clearScreen();
  const auto started = std::chrono::steady_clock::now();
  int status = 0;
  try {
    status = host.runCommand(console, row.toolCommand);
  } catch (const ProgramEnd& end) {
    // Asked before the tool started (between the commands), or while it ran.
    if (end.commandStatus)
      log.toolEnded(job, row.toolCommand, *end.commandStatus, std::chrono::steady_clock::now() - started);
    else
      log.endAskedBeforeTool(job);
    throw;
  }
  log.toolEnded(job, row.toolCommand, status, std::chrono::steady_clock::now() - started);
  lock.hold.reset();
  console.discardPendingKeys();
  if (status == 0) {
    console.clearScreen();
    console.beep();
    console.beep();
    return true;
  }
  // A tool that failed: its messages stay, and the bells call the operator
  // back to read them.
  console.keepChildOutput();
  showLineUntilKey(console, toolFailedLine(status), 2);
  return true;
}

bool launchJob(Console& console, DosHost& host, std::int16_t choice) {
  NoSystemLog none;
  JobLog log(none);
  return launchJob(console, host, choice, log);
}

JobLauncher jobLauncher(DosHost& host, JobLog& log) {
  return [&host, &log](Console& console, std::int16_t choice) { return launchJob(console, host, choice, log); };
}

JobLauncher jobLauncher(DosHost& host) {
  return [&host](Console& console, std::int16_t choice) { return launchJob(console, host, choice); };
}

}  // namespace svmenu
