// svmenu on a POSIX host: the menu on the terminal of standard input and
// output, its jobs run through the command interpreter as child processes.
// Its only arguments are -h/--help and -V/--version.
#include "console/console.h"
#include "menu/job_log.h"
#include "menu/launch_job.h"
#include "menu/program.h"
#include "posix/command_options.h"
#include "posix/drive_mapping.h"
#include "posix/posix_dos_host.h"
#include "posix/session_facts.h"
#include "posix/syslog_system_log.h"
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
  // Every job in the system log. A login shell's argv[0] begins with '-'.
  svmenu::SyslogSystemLog systemLog;
  svmenu::JobLog log(systemLog, {svmenu::realUserName(), svmenu::terminalName(), argc > 0 && argv[0][0] == '-'});
  return svmenu::runProgram(console, svmenu::jobLauncher(host, log), log);
}
