// svmenu on a POSIX host: the menu on the terminal of standard input and
// output, its jobs run through the command interpreter as child processes;
// or, with --job, one of those jobs without the menu and without a terminal.
// Its other arguments are -h/--help and -V/--version, --check [ACCOUNT] for
// the check of a set-up, and at a login the -c of a login shell
// (posix/login/start_kind.h).
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/escaped_text.h"
#include "base/fatal_error.h"
#include "console/console.h"
#include "menu/job_log.h"
#include "menu/job_request.h"
#include "menu/job_without_menu.h"
#include "menu/launch_job.h"
#include "menu/menu_entry_table.h"
#include "menu/program.h"
#include "posix/command_options.h"
#include "posix/environment.h"
#include "posix/login/check_command.h"
#include "posix/login/own_environment.h"
#include "posix/login/settings_file.h"
#include "posix/login/settings_order.h"
#include "posix/login/start_kind.h"
#include "posix/login/tool_file_check.h"
#include "posix/own_executable_path.h"
#include "posix/posix_dos_host.h"
#include "posix/process_signals.h"
#include "posix/syslog_system_log.h"
#include "posix/tty/posix_terminal.h"
#include "posix/user_and_terminal.h"

namespace {

// What the check of a set-up looks for, from the menu's entry table.
svmenu::ToolLayout toolLayout() {
  svmenu::ToolLayout layout{std::string(svmenu::toolDirectory), {}, std::string(svmenu::setupTargetName), {}};
  for (const svmenu::MenuEntry& entry : svmenu::menuEntryTable) {
    if (entry.toolCommand.empty()) continue;
    layout.setupFiles.emplace_back(svmenu::setupFileOf(entry));
    if (std::find(layout.toolCommands.begin(), layout.toolCommands.end(), entry.toolCommand) ==
        layout.toolCommands.end())
      layout.toolCommands.emplace_back(entry.toolCommand);
  }
  return layout;
}

}  // namespace

int main(int argc, char** argv) try {
  // Before the terminal is touched: an option's answer changes nothing on it.
  const std::string ownPath = svmenu::ownExecutablePath();
  const svmenu::StartKind start = svmenu::readStartKind(argc, argv, ownPath);
  // The check of a set-up needs no terminal, and changes and runs nothing.
  if (start.check) return svmenu::runCheckCommand(*start.check, toolLayout(), ownPath);
  // One job without the menu: its words read as on every platform.
  std::optional<svmenu::JobRequest> job;
  if (!start.answer && !start.jobWords.empty()) {
    const svmenu::JobWords words =
        svmenu::readJobWords(std::vector<std::string_view>(start.jobWords.begin(), start.jobWords.end()));
    if (!words.job) return svmenu::deliverAnswer(svmenu::usageError(words.error));
    job = words.job;
  }
  // An option's answer needs no log; a command refused at a login does.
  if (start.answer && !start.refusedCommand) return svmenu::deliverAnswer(*start.answer);
  // Every job in the system log, a refused login and a settings file that
  // stops the menu. (The logger is not reached before the first message.)
  svmenu::SyslogSystemLog systemLog;
  svmenu::JobLog log(systemLog, {svmenu::realUserName(), svmenu::terminalName(), start.login,
                                 job ? svmenu::JobOrigin::jobOption : svmenu::JobOrigin::menu});
  if (start.refusedCommand) {
    log.loginRefusedCommand(*start.refusedCommand);
    return svmenu::deliverAnswer(*start.answer);
  }
  if (const auto refusal = svmenu::refuseLoginWithoutTerminal(start.login, ::isatty(STDIN_FILENO) == 1,
                                                              ::isatty(STDOUT_FILENO) == 1)) {
    log.loginRefusedNoTerminal();
    return svmenu::deliverAnswer(*refusal);
  }
  const svmenu::SettingsRead file = svmenu::readSettingsFile(std::string(svmenu::settingsFilePath));
  if (const auto* fault = std::get_if<svmenu::SettingsFault>(&file)) {
    const std::string text = svmenu::settingsFaultText(*fault);
    std::fprintf(stderr, "svmenu: %s\n", svmenu::escapeControls(text).c_str());
    log.settingsRefused(text);
    return 1;
  }
  // Once, from the environment the menu was started with, and before
  // anything can change the current directory. The environment itself is
  // left as it is: the terminal's type and the locale below are the ones
  // the menu was started with, whatever a job gets.
  const svmenu::SettledSettings settled =
      svmenu::settleSettings(start.login, std::get<svmenu::FileSettings>(file), svmenu::environmentEntries(), ownPath);
  if (start.login) svmenu::takeLibraryPathsFromJob(settled.jobEnvironment);
  // At a login the account may not run what it could change, and root never
  // runs what another account could. The same guard for the menu's jobs and
  // for --job's.
  const svmenu::ToolFileGuard guard =
      svmenu::toolFileGuardFor(start.login, ::geteuid(), std::string(svmenu::setupTargetName));
  if (job) {
    // No terminal and no screen: a SIGINT or SIGQUIT, like a SIGTERM, lets
    // the running command finish and starts nothing more.
    svmenu::ProcessSignals signals(false, svmenu::ProcessSignals::Interrupts::heldLikeTermination);
    svmenu::PosixDosHost host(signals, settled.settings, settled.jobEnvironment, guard, ownPath);
    return svmenu::runJobWithoutMenu(host, *job, log,
                                     [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); });
  }
  // $TERM's entry, read once for the check and for the terminal.
  const svmenu::TerminalDescription description = svmenu::describeTerminal();
  if (svmenu::refuseTerminalWithoutCursorMoves(description.features)) {
    if (start.login) log.loginRefusedTerminalType(svmenu::environmentValue("TERM").value_or(""));
    return 1;
  }
  // The process's one signal owner, shared by the terminal and the jobs. At
  // a login no shell is there to resume a stopped menu or job: the stop key
  // does nothing, for the menu and for every job.
  svmenu::ProcessSignals signals(start.login);
  svmenu::PosixTerminal terminal(signals, description);
  svmenu::Console console(terminal);
  svmenu::PosixDosHost host(signals, settled.settings, settled.jobEnvironment, guard, ownPath);
  // The host's side of a fatal error, under the report the screen keeps:
  // which host path was looked for, and which setting named it.
  const auto toStandardError = [](std::string_view line) {
    std::fprintf(stderr, "svmenu: %.*s\n", static_cast<int>(line.size()), line.data());
  };
  return svmenu::runProgram(console, svmenu::jobLauncher(host, log), log, toStandardError);
} catch (const svmenu::FatalError& error) {
  // One the console could not report: before the terminal was set up (its
  // signals could not be), or after it was given back (they could not be
  // put back). The report's line goes to standard error, and the status is
  // no success.
  std::fprintf(stderr, "%s\n", svmenu::reportLine(error).c_str());
  if (!error.hostDetail().empty())
    std::fprintf(stderr, "svmenu: %s\n", svmenu::escapeControls(error.hostDetail()).c_str());
  return 1;
}
