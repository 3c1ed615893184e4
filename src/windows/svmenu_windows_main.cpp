// svmenu.exe: the backup menu on the Windows console. Takes no arguments.
#include "console/console.h"
#include "menu/launch_job.h"
#include "menu/program.h"
#include "windows/windows_console_terminal.h"

int main() {
  svmenu::WindowsConsoleTerminal terminal;
  svmenu::Console console(terminal);
  return svmenu::runProgram(console, svmenu::launchJob);
}
