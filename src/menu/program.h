#pragma once
#include "console/console.h"
#include "menu/menu_cycle.h"

namespace svmenu {

// Runs the menu on a console until the program ends, turns a fatal error into
// its report, hands the terminal back and returns the exit status.
int runProgram(Console& console, const JobLauncher& launchJob);

}  // namespace svmenu
