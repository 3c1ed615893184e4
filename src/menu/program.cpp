#include "menu/program.h"

#include <new>
#include <string>

namespace svmenu {

namespace {

int reportAndStatus(Console& console, const FatalError& error, JobLog& log) {
  log.fatalError(reportLine(error), error.hostDetail());
  // A failure must not look like success to a calling script: status 1.
  int status = 1;
  try {
    console.reportFatalError(error);
  } catch (const ProgramEnd& end) {
    if (end.status != 0) status = end.status;  // a signal during the pause
  } catch (const FatalError&) {
  }
  return status;
}

}  // namespace

int runProgram(Console& console, const JobLauncher& launchJob, JobLog& log, const HostNote& hostNote) {
  int status = 0;
  std::string hostDetail;
  try {
    log.menuStarted();
    MenuCycle cycle(console, launchJob);
    cycle.run();
  } catch (const ProgramEnd& end) {
    status = end.status;
  } catch (const FatalError& error) {
    hostDetail = error.hostDetail();
    status = reportAndStatus(console, error, log);
  } catch (const std::bad_alloc&) {
    status = reportAndStatus(console, FatalError(ErrorMessage::outOfMemory, Place::memory), log);
  }
  console.finish();
  // Below the report, which stays as it was on the screen.
  if (hostNote && !hostDetail.empty()) hostNote(escapeControls(hostDetail));
  log.menuEnded(status);
  return status;
}

int runProgram(Console& console, const JobLauncher& launchJob) {
  NoSystemLog none;
  JobLog log(none);
  return runProgram(console, launchJob, log);
}

}  // namespace svmenu
