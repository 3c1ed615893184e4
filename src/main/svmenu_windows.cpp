// svmenu.exe: the backup menu on the Windows console, its jobs run through
// the system's command interpreter on the real drive C:; or, with --job, one
// of those jobs without the menu (for the Task Scheduler).
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "menu/job_log.h"
#include "menu/job_request.h"
#include "menu/job_without_menu.h"
#include "menu/launch_job.h"
#include "menu/program.h"
#include "windows/windows_console_terminal.h"
#include "windows/windows_dos_host.h"
#include "windows/windows_event_log.h"

namespace {

constexpr std::string_view usage = "usage: svmenu.exe [--job JOB [--wait[=SECONDS]]]\n";

void sayOnStandardError(const std::string& line) {
  std::fprintf(stderr, "%s\n", line.c_str());
  std::fflush(stderr);
}

}  // namespace

int main(int argc, char** argv) {
  // Every job in the Application event log; svmenu.exe has no login.
  svmenu::WindowsEventLog eventLog;
  if (argc > 1) {
    // The menu takes no words: these must ask for one job.
    const svmenu::JobWords words = svmenu::readJobWords(std::vector<std::string_view>(argv + 1, argv + argc));
    if (!words.job) {
      std::fprintf(stderr, "%s\n%.*s", words.error.c_str(), static_cast<int>(usage.size()), usage.data());
      return svmenu::usageStatus;
    }
    svmenu::WindowsDosHost host;
    svmenu::JobLog log(eventLog, {svmenu::windowsUserName(), {}, false, svmenu::JobOrigin::jobOption});
    return svmenu::runJobFromCommandLine(host, *words.job, log, sayOnStandardError);
  }
  svmenu::WindowsConsoleTerminal terminal;
  svmenu::Console console(terminal);
  svmenu::WindowsDosHost host;
  svmenu::JobLog log(eventLog, {svmenu::windowsUserName(), "the console", false});
  return svmenu::runProgram(console, svmenu::jobLauncher(host, log), log);
}
