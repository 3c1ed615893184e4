#pragma once
#include "console/console.h"
#include "menu/job_log.h"
#include "menu/menu_cycle.h"

namespace svmenu {

// Runs the menu on a console until the program ends, turns a fatal error into
// its report, hands the terminal back and returns the exit status. The job log
// gets the menu's start, a fatal error's report, and its end with the status.
int runProgram(Console& console, const JobLauncher& launchJob, JobLog& log);
// The same, with no job log.
int runProgram(Console& console, const JobLauncher& launchJob);

}  // namespace svmenu
