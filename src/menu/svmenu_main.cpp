// svmenu: the backup menu. Its only arguments are -h/--help and -V/--version.
#include "console/console.h"
#include "console/posix_terminal.h"
#include "dos/drive_mapping.h"
#include "menu/command_options.h"
#include "menu/launch_job.h"
#include "menu/program.h"

int main(int argc, char** argv) {
  // Before the terminal is touched: an option's answer changes nothing on it.
  if (const auto answer = svmenu::answerOptions(argc, argv)) return svmenu::deliverAnswer(*answer);
  if (svmenu::refuseTerminalWithoutCursorMoves()) return 1;
  // Before anything can change the current directory.
  svmenu::anchorDriveC();
  svmenu::PosixTerminal terminal;
  svmenu::Console console(terminal);
  return svmenu::runProgram(console, svmenu::launchJob);
}
