#pragma once
// `svmenu --job JOB`: one job of the menu's table, run without a screen and
// without a terminal, for a timer, cron or the Task Scheduler. Its steps are
// the menu's (job_steps.h): the same tool directory, lock, checks, setup
// copy, tool and job log. Nothing is drawn, no bell sounds and no key is
// read; the interpreter and the tool inherit standard input, output and
// error. What the menu would show on the screen is one line on standard
// error, and how the job ended is the exit status.
#include <functional>
#include <string>
#include <string_view>

#include "dos/dos_host.h"
#include "menu/job_log.h"
#include "menu/job_request.h"
#include "menu/menu_entry_table.h"

namespace svmenu {

// EX_TEMPFAIL of sysexits.h: another job holds the tool directory, and the
// same job may well run if tried again later.
inline constexpr int lockTakenStatus = 75;
// The check refused the job, or the run failed before any command (a fatal
// error's status, as the menu's).
inline constexpr int jobRefusedStatus = 1;

// The line on standard error while --wait waits for the lock.
inline constexpr std::string_view lockWaitingLine =
    joinedText<"Another job is running in ", toolDirectoryText, "; waiting for it to end.">;

// Writes one line on standard error (given without its line end).
using ErrorLine = std::function<void(const std::string& line)>;

// Runs the request's job on `host` and returns the exit status:
//  - the tool's status, once it has run;
//  - the copy's status, after "svmenu: " and setupFailedLine (or
//    copyStoppedLine, for a copy that Ctrl+C or Ctrl+\ stopped);
//  - lockTakenStatus when another job holds the lock (after the wait, with
//    --wait), after "svmenu: " and lockTakenLine;
//  - jobRefusedStatus when the check refuses the job, after a line that
//    names the file; and for a fatal error (a missing tool directory, an
//    interpreter that cannot be started), after its report's line;
//  - 128 + n when signal n asked the run to end (the command that ran was
//    let finish), after copyStoppedLine when the tool had not started.
// The log gets the job's messages and a fatal error's report.
int runJobFromCommandLine(DosHost& host, const JobRequest& request, JobLog& log, const ErrorLine& say);

}  // namespace svmenu
