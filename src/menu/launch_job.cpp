#include "menu/launch_job.h"

#include <array>

#include "dos/change_directory.h"
#include "dos/run_command.h"

namespace svmenu {

namespace {

constexpr std::array<JobRow, 4> jobTable{{
    {1, "COPY FULL.SV STARTUP.SV", "BACKUP"},
    {2, "COPY DAILY.SV STARTUP.SV", "BACKUP"},
    {3, "COPY INCR.SV STARTUP.SV", "BACKUP"},
    {4, "COPY RESTORE.SV STARTUP.SV", "RESTORE"},
}};

}  // namespace

const JobRow& jobRow(std::int16_t choice) {
  if (choice == 1) return jobTable[0];
  if (choice == 2) return jobTable[1];
  if (choice == 4) return jobTable[3];
  return jobTable[2];
}

void launchJob(Console& console, std::int16_t choice) {
  const JobRow& row = jobRow(choice);
  changeDirectory(toolDirectory);
  // The copy's report, if any, appears from row 12 where the cycle left the
  // cursor, in the colours of the cleared screen.
  runCommand(console, row.setupCopy);
  console.clearScreen();
  runCommand(console, row.toolCommand);
  console.clearScreen();
  console.beep();
  console.beep();
}

}  // namespace svmenu
