// svmenu.exe: the backup menu on the Windows console, its jobs run through
// the system's command interpreter on the real drive C:.
#include "console/console.h"
#include "menu/launch_job.h"
#include "menu/program.h"
#include "windows/windows_console_terminal.h"
#include "windows/windows_dos_host.h"

int main() {
  svmenu::WindowsConsoleTerminal terminal;
  svmenu::Console console(terminal);
  svmenu::WindowsDosHost host;
  return svmenu::runProgram(console, svmenu::jobLauncher(host));
}
