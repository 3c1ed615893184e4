#pragma once
#include <cstdint>
#include <string_view>

#include "console/console.h"
#include "dos/dos_host.h"
#include "menu/menu_cycle.h"

namespace svmenu {

// The backup tool's directory and the two commands of each menu choice.
inline constexpr std::string_view toolDirectory = "C:\\SAVANTOR";

struct JobRow {
  std::int16_t choice;
  std::string_view setupCopy;
  std::string_view toolCommand;
};

// The row of a choice: tested against 1, then 2, then 4; any other value
// takes the incremental backup's row (3).
const JobRow& jobRow(std::int16_t choice);

// The line under the report of a setup copy that failed.
inline constexpr std::string_view setupFailedLine =
    "The tool was not started: its setup file could not be put in place.";

// The line of a job refused because the account can change the files it
// would run (DosHost::changeableToolFile).
inline constexpr std::string_view changeableFilesLine =
    "This account can change the tool's files in C:\\SAVANTOR; the job was not started.";

// Runs the job of a menu choice 1 to 4 on the host's DOS services: makes the
// tool directory current, has
// the command interpreter copy the choice's setup file over STARTUP.SV, then
// start the tool; clears the screen and sounds the bell twice. The cycle has
// cleared the screen and put the cursor on row 12. Returns true when the tool
// was started (its own exit status is not looked at), and the cycle then sets
// the choice's mark.
//
// A copy whose command does not end with status 0 has not put the setup in
// place, and the tool would run with whatever an earlier job left: the tool
// is not started. The copy's report stays in view with setupFailedLine under
// it, and the first key after that returns false.
//
// A job whose files the account can change runs nothing at all: from row 12,
// changeableFilesLine, then a key returns false.
bool launchJob(Console& console, DosHost& host, std::int16_t choice);

// launchJob on `host`, as the menu cycle calls it.
JobLauncher jobLauncher(DosHost& host);

}  // namespace svmenu
