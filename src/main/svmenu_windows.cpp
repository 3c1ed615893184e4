// svmenu.exe: the backup menu on the Windows console, its jobs run through
// the system's command interpreter on the real drive C:; or, with --job, one
// of those jobs without the menu (for the Task Scheduler).
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "menu/job_log.h"
#include "menu/job_request.h"
#include "menu/job_without_menu.h"
#include "menu/launch_job.h"
#include "menu/program_help.h"
#include "menu/program_options.h"
#include "menu/program.h"
#include "windows/windows_console_terminal.h"
#include "windows/windows_dos_host.h"
#include "windows/windows_event_log.h"

namespace {

// The help's words of Windows, around the words every platform shares.
constexpr std::string_view usage =
    "usage: svmenu.exe [-h | --help] [-V | --version]\n"
    "       svmenu.exe --job JOB [--wait[=SECONDS]]\n";

constexpr svmenu::HelpWords helpWords{
    usage,
    "C:\\SAVANTOR. It needs a console window of at least 80 columns and 25 rows.\n",
    "Every other key is ignored, Ctrl+C and Ctrl+Break included; while a job\n"
    "runs, the job has the console and its keys.\n",
    "",
    "The Task Scheduler starts them: a task whose command is, say,\n"
    "\"C:\\Program Files\\svmenu\\svmenu.exe\" --job daily --wait=3600\n",
    "Environment:\n"
    "  COMSPEC  the command interpreter for the jobs (unset: the system's\n"
    "           cmd.exe)\n",
    "More in README.txt, which comes with svmenu.exe.\n",
};

void sayOnStandardError(const std::string& line) {
  std::fprintf(stderr, "%s\n", line.c_str());
  std::fflush(stderr);
}

}  // namespace

int main(int argc, char** argv) {
  // The options are answered before the console or the event log is
  // touched.
  const std::vector<std::string_view> words(argv + 1, argv + argc);
  const svmenu::ProgramOptions options = svmenu::readProgramOptions(words, helpWords);
  if (options.answer) return svmenu::deliverProgramAnswer(*options.answer);
  // Every job in the Application event log; svmenu.exe has no login.
  svmenu::WindowsEventLog eventLog;
  if (!options.job.error.empty())
    return svmenu::deliverProgramAnswer(svmenu::usageErrorAnswer(options.job.error, usage));
  if (const std::optional<svmenu::JobRequest> job = options.job.job) {
    svmenu::WindowsDosHost host;
    svmenu::JobLog log(eventLog, {svmenu::windowsUserName(), {}, false, svmenu::JobOrigin::jobOption});
    return svmenu::runJobFromCommandLine(host, *job, log, sayOnStandardError);
  }
  svmenu::WindowsConsoleTerminal terminal;
  svmenu::Console console(terminal);
  svmenu::WindowsDosHost host;
  svmenu::JobLog log(eventLog, {svmenu::windowsUserName(), "the console", false});
  return svmenu::runProgram(console, svmenu::jobLauncher(host, log), log);
}
