#include "menu/launch_job.h"

#include <array>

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

bool launchJob(Console& console, DosHost& host, std::int16_t choice) {
  const JobRow& row = jobRow(choice);
  host.changeDirectory(toolDirectory);
  if (host.changeableToolFile(toolDirectory)) {
    console.writeLine(changeableFilesLine);
    console.waitKey();
    console.discardPendingKeys();
    return false;
  }
  // The copy's report, if any, appears from row 12 where the cycle left the
  // cursor, in the colours of the cleared screen.
  if (host.runCommand(console, row.setupCopy) != 0) {
    console.keepChildOutput();
    if (console.cursorColumn() != 1) console.writeLine("");
    console.writeLine(setupFailedLine);
    console.waitKey();
    return false;
  }
  console.clearScreen();
  host.runCommand(console, row.toolCommand);
  console.clearScreen();
  console.beep();
  console.beep();
  return true;
}

JobLauncher jobLauncher(DosHost& host) {
  return [&host](Console& console, std::int16_t choice) { return launchJob(console, host, choice); };
}

}  // namespace svmenu
