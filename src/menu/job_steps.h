#pragma once
// The steps of one job, written once for the menu's jobs and for those of
// `svmenu --job`: the tool directory made current, the lock, the check of
// the tool's files, the setup copy, the tool, and the job log's messages on
// the way. What differs between the two (the screen and keys of the menu;
// standard error and an exit status without one) is a JobStarter's, and what
// follows the steps is the caller's, once the lock has gone.
#include <chrono>
#include <optional>
#include <string>

#include "console/console.h"
#include "dos/dos_host.h"
#include "menu/job_log.h"
#include "menu/menu_entry_table.h"

namespace svmenu {

// How long a job waits for the lock while another job holds it.
struct LockWait {
  std::optional<std::chrono::seconds> atMost;  // none: for ever
  bool operator==(const LockWait&) const = default;
};

// What the steps ask of the one who started the job: the menu (launch_job.h)
// or the command line's --job (job_without_menu.h).
class JobStarter {
public:
  virtual ~JobStarter() = default;

  // The console that lends the terminal to the commands: the menu's, or one
  // over a terminal that shows nothing (console/silent_terminal.h).
  virtual Console& console() = 0;

  // Whether to wait for a lock that another job holds, and how long; the
  // menu's operator is never kept waiting.
  virtual std::optional<LockWait> lockWait() const { return std::nullopt; }
  // Called once, when the job begins to wait for the lock.
  virtual void waitingForLock() {}

  // After a setup copy that ended with 0, just before the tool starts (the
  // menu clears the screen here).
  virtual void beforeTool() {}
};

// How the steps ended, when they ended without ending the program.
struct JobOutcome {
  enum class Kind {
    lockTaken,        // another job holds the tool directory: nothing ran
    unsafeToolFile,   // the check refused the job (`refused`): nothing ran
    setupCopyFailed,  // the copy ended with `status`, not 0: no tool ran
    toolEnded,        // the tool ran and ended with `status`
  };
  Kind kind;
  int status = 0;
  UnsafeToolFile refused;
};

// Runs the job of `row`:
//  1. `toolDirectory` becomes current (a FatalError when it cannot).
//  2. Its lock is taken; while another job holds it, the starter may have the
//     job wait (lockWait), and the log has the wait's beginning and its end
//     (how long it took, and whether the job then started). Still held by
//     another: lockTaken, logged with the holder where the host can tell.
//  3. A file of the tool that the account must not run (DosHost::
//     unsafeToolFile): unsafeToolFile, logged.
//  4. The start is logged; the interpreter copies the setup file over
//     STARTUP.SV. A status other than 0: setupCopyFailed, logged with what
//     the host finds of the two files (DosHost::setupCopyFinding), and the
//     tool is not started, for it would run with whatever setup an earlier
//     job left.
//  5. beforeTool, then the tool through the interpreter; its end is logged
//     with its status and how long it ran: toolEnded.
// The lock is held from step 2 until the tool has ended, and is gone when
// this returns. A ProgramEnd from a command (a termination asked for while it
// ran, or before it started) or from the wait for the lock goes on to the
// caller, after the log has the end of the command that ran, or that the
// tool was not started.
JobOutcome runJobForStarter(DosHost& host, const MenuEntry& row, JobLog& log, JobStarter& starter);

}  // namespace svmenu
