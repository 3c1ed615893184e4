#pragma once
#include <functional>
#include <string_view>

#include "console/console.h"
#include "menu/job_log.h"
#include "menu/menu_cycle.h"

namespace svmenu {

// Where the host's own line about a fatal error goes once the terminal has
// been handed back (on POSIX, standard error): the error's hostDetail, its
// control characters escaped.
using HostNote = std::function<void(std::string_view line)>;

// Runs the menu on a console until the program ends, turns a fatal error into
// its report, hands the terminal back and returns the exit status. The job log
// gets the menu's start, a fatal error's report (with what the host told
// besides), and its end with the status. A fatal error whose host told
// something goes to `hostNote` after the terminal has been handed back.
int runProgram(Console& console, const JobLauncher& launchJob, JobLog& log, const HostNote& hostNote = {});
// The same, with no job log.
int runProgram(Console& console, const JobLauncher& launchJob);

}  // namespace svmenu
