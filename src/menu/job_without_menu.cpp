#include "menu/job_without_menu.h"

#include <new>
#include <optional>

#include "base/escaped_text.h"
#include "base/fatal_error.h"
#include "base/program_end.h"
#include "console/console.h"
#include "console/silent_terminal.h"
#include "menu/job_steps.h"
#include "menu/launch_job.h"

namespace svmenu {

namespace {

constexpr std::string_view programPrefix = "svmenu: ";

std::string said(std::string_view line) { return std::string(programPrefix) + std::string(line); }

// --job's side of the steps: the commands run on a console that shows
// nothing and lends nothing, so they keep the program's own standard
// streams; a wait for the lock is said on standard error.
class CommandLineJobStarter final : public JobStarter {
public:
  CommandLineJobStarter(std::optional<LockWait> wait, const ErrorLine& say) : wait_(wait), say_(say) {}

  Console& console() override { return console_; }
  std::optional<LockWait> lockWait() const override { return wait_; }
  void waitingForLock() override { say_(said(lockWaitingLine)); }
  void beforeTool() override { toolStarting_ = true; }

  bool toolStarting() const { return toolStarting_; }

private:
  std::optional<LockWait> wait_;
  const ErrorLine& say_;
  SilentTerminal terminal_;
  Console console_{terminal_};
  bool toolStarting_ = false;
};

// What the menu's unsafeToolFileLine says, with the file named, as a run
// without a screen has no later look at the log.
std::string unsafeToolFileErrorLine(const UnsafeToolFile& unsafe) {
  const std::string file = escapeControls(unsafe.path);
  if (unsafe.changer == UnsafeToolFile::Changer::thisAccount)
    return "The job was not started: this account can change " + file + ".";
  return "The job was not started: another account could change " + file + " (" + escapeControls(unsafe.why) + ").";
}

int fatalStatus(const FatalError& error, JobLog& log, const ErrorLine& say) {
  const std::string report = reportLine(error);
  log.fatalError(report, error.hostDetail());
  say(said(report));
  // The host's side of it, as under the menu's report: which host path was
  // looked for, and which setting named it.
  if (!error.hostDetail().empty()) say(said(escapeControls(error.hostDetail())));
  return jobRefusedStatus;
}

}  // namespace

int runJobFromCommandLine(DosHost& host, const JobRequest& request, JobLog& log, const ErrorLine& say) {
  CommandLineJobStarter starter(request.wait, say);
  try {
    const JobOutcome outcome = runJobForStarter(host, jobRow(request.choice), log, starter);
    switch (outcome.kind) {
      case JobOutcome::Kind::lockTaken:
        say(said(lockTakenLine));
        return lockTakenStatus;
      case JobOutcome::Kind::unsafeToolFile:
        say(said(unsafeToolFileErrorLine(outcome.refused)));
        return jobRefusedStatus;
      case JobOutcome::Kind::setupCopyFailed: {
        say(said(copyWasStopped(outcome.status) ? copyStoppedLine : setupFailedLine));
        return outcome.status;
      }
      case JobOutcome::Kind::toolEnded:
        return outcome.status;
    }
    return outcome.status;
  } catch (const ProgramEnd& end) {
    // Asked to end while the tool ran, which was let finish: its status is
    // in the log. Anywhere else the tool never started.
    const bool toolRan = starter.toolStarting() && end.commandStatus.has_value();
    if (!toolRan) say(said(copyStoppedLine));
    return end.status;
  } catch (const FatalError& error) {
    return fatalStatus(error, log, say);
  } catch (const std::bad_alloc&) {
    return fatalStatus(FatalError(ErrorMessage::outOfMemory, Place::memory), log, say);
  }
}

}  // namespace svmenu
