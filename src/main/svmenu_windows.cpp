// svmenu.exe: the backup menu on the Windows console, its jobs run through
// the system's command interpreter on the real drive C:.
#include "console/console.h"
#include "menu/job_log.h"
#include "menu/launch_job.h"
#include "menu/program.h"
#include "windows/windows_console_terminal.h"
#include "windows/windows_dos_host.h"
#include "windows/windows_event_log.h"

int main() {
  svmenu::WindowsConsoleTerminal terminal;
  svmenu::Console console(terminal);
  svmenu::WindowsDosHost host;
  // Every job in the Application event log; svmenu.exe has no login.
  svmenu::WindowsEventLog eventLog;
  svmenu::JobLog log(eventLog, {svmenu::windowsUserName(), "the console", false});
  return svmenu::runProgram(console, svmenu::jobLauncher(host, log), log);
}
