// svmenu: the backup menu. Takes no arguments.
#include "console/console.h"
#include "console/posix_terminal.h"
#include "dos/drive_mapping.h"
#include "menu/launch_job.h"
#include "menu/program.h"

int main() {
  if (svmenu::refuseTerminalWithoutCursorMoves()) return 1;
  // Before anything can change the current directory.
  svmenu::anchorDriveC();
  svmenu::PosixTerminal terminal;
  svmenu::Console console(terminal);
  return svmenu::runProgram(console, svmenu::launchJob);
}
