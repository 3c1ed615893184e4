#pragma once
#include <cstdint>
#include <string_view>

#include "console/console.h"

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

// Runs the job of a menu choice 1 to 4: makes the tool directory current, has
// the command interpreter copy the choice's setup file over STARTUP.SV, then
// start the tool; clears the screen and sounds the bell twice. The cycle has
// set the choice's mark, cleared the screen and put the cursor on row 12.
void launchJob(Console& console, std::int16_t choice);

}  // namespace svmenu
