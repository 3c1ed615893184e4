// svmenu on a POSIX host: the menu on the terminal of standard input and
// output, its jobs run through the command interpreter as child processes.
// Its only arguments are -h/--help and -V/--version.
#include "console/console.h"
#include "menu/launch_job.h"
#include "menu/program.h"
#include "posix/command_options.h"
#include "posix/drive_mapping.h"
#include "posix/posix_dos_host.h"
#include "posix/tty/posix_terminal.h"

int main(int argc, char** argv) {
  // Before the terminal is touched: an option's answer changes nothing on it.
  if (const auto answer = svmenu::answerOptions(argc, argv)) return svmenu::deliverAnswer(*answer);
  // $TERM's entry, read once for the check and for the terminal.
  const svmenu::TerminalDescription description = svmenu::describeTerminal();
  if (svmenu::refuseTerminalWithoutCursorMoves(description.features)) return 1;
  // Before anything can change the current directory.
  svmenu::anchorDriveC();
  svmenu::PosixTerminal terminal(description);
  svmenu::Console console(terminal);
  svmenu::PosixDosHost host;
  return svmenu::runProgram(console, svmenu::jobLauncher(host));
}
