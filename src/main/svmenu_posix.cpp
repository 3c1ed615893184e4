// svmenu on a POSIX host: the menu on the terminal of standard input and
// output, its jobs run through the command interpreter as child processes;
// or, with --job, one of those jobs without the menu and without a terminal.
// Its other arguments are -h/--help and -V/--version, --check [ACCOUNT] for
// the check of a set-up, and at a login the -c of a login shell
// (posix/login/start_plan.h decides which start this is).
//
// This file puts the program together: it reads the start's plan, then
// builds what that start needs (the log, the settings, the guard of the
// tool's files, the signals, the terminal and the host) and runs it.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "base/escaped_text.h"
#include "base/fatal_error.h"
#include "console/console.h"
#include "menu/job_log.h"
#include "menu/job_without_menu.h"
#include "menu/launch_job.h"
#include "menu/menu_entry_table.h"
#include "menu/program.h"
#include "posix/account_entry.h"
#include "posix/environment.h"
#include "posix/login/check_command.h"
#include "posix/login/job_environment.h"
#include "posix/login/own_environment.h"
#include "posix/login/settings_file.h"
#include "posix/login/settings_order.h"
#include "posix/login/start_plan.h"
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

// Every job in the system log, a refused login and a settings file that
// stops the start. (The logger is not reached before the first message.)
class StartLog {
public:
  StartLog(svmenu::LoginMarks login, svmenu::JobOrigin origin)
      : log_(systemLog_,
             {svmenu::realUserName(), svmenu::terminalName(), login.login, origin, login.markedByArgv}) {}
  svmenu::JobLog& log() { return log_; }

private:
  svmenu::SyslogSystemLog systemLog_;
  svmenu::JobLog log_;
};

// What a job and the menu both start with: the settings, settled once from
// the environment the program was started with and before anything can
// change the current directory, and the guard of the tool's files. Nothing
// when the settings file stops the start (said on standard error and
// logged). The environment itself is left as it is: the terminal's type and
// the locale are the ones the menu was started with, whatever a job gets.
struct Settled {
  svmenu::SettledSettings settings;
  svmenu::ToolFileGuard guard;
};
std::optional<Settled> settle(bool login, svmenu::JobLog& log, const std::string& ownPath) {
  const svmenu::SettingsRead file = svmenu::readSettingsFile(std::string(svmenu::settingsFilePath));
  if (const auto* fault = std::get_if<svmenu::SettingsFault>(&file)) {
    const std::string text = svmenu::settingsFaultText(*fault);
    std::fprintf(stderr, "svmenu: %s\n", svmenu::escapeControls(text).c_str());
    log.settingsRefused(text);
    return std::nullopt;
  }
  Settled settled{svmenu::settleSettings(login, std::get<svmenu::FileSettings>(file), svmenu::environmentEntries(),
                                         ownPath),
                  // At a login the account may not run what it could change, and
                  // root never runs what another account could.
                  svmenu::toolFileGuardFor(login, ::geteuid(), std::string(svmenu::setupTargetName))};
  if (login) {
    svmenu::takeLibraryPathsFromJob(settled.settings.jobEnvironment);
    if (const auto leftOut = svmenu::terminalTypeLeftOut(svmenu::environmentEntries()))
      log.terminalTypeLeftOut(*leftOut);
  }
  return settled;
}

int refuse(const svmenu::RefusedLogin& refused) {
  StartLog start({true, true}, svmenu::JobOrigin::menu);
  if (refused.reason == svmenu::RefusedLogin::Reason::command)
    start.log().loginRefusedCommand(refused.command);
  else
    start.log().loginRefusedNoTerminal();
  return svmenu::deliverAnswer(refused.answer);
}

int runJob(const svmenu::JobStart& job, const std::string& ownPath) {
  StartLog start(job.login, svmenu::JobOrigin::jobOption);
  const std::optional<Settled> settled = settle(job.login.login, start.log(), ownPath);
  if (!settled) return 1;
  // No terminal and no screen: a SIGINT or SIGQUIT, like a SIGTERM, lets
  // the running command finish and starts nothing more. At a login, as in
  // its menu, nothing stops the job.
  svmenu::ProcessSignals signals(job.login.login, svmenu::ProcessSignals::Interrupts::heldLikeTermination);
  svmenu::PosixDosHost host(signals, settled->settings.settings, settled->settings.jobEnvironment, settled->guard,
                            ownPath);
  return svmenu::runJobFromCommandLine(host, job.job, start.log(), [](const std::string& line) {
    std::fprintf(stderr, "%s\n", line.c_str());
  });
}

int runMenu(const svmenu::MenuStart& menu, const std::string& ownPath) {
  StartLog start(menu.login, svmenu::JobOrigin::menu);
  const std::optional<Settled> settled = settle(menu.login.login, start.log(), ownPath);
  if (!settled) return 1;
  // $TERM's entry, read once for the check and for the terminal.
  const svmenu::TerminalDescription description = svmenu::describeTerminal();
  if (svmenu::refuseTerminalWithoutCursorMoves(description.features)) {
    if (menu.login.login) start.log().loginRefusedTerminalType(svmenu::environmentValue("TERM").value_or(""));
    return 1;
  }
  // The process's one signal owner, shared by the terminal and the jobs. At
  // a login no shell is there to resume a stopped menu or job: the stop key
  // does nothing, for the menu and for every job.
  svmenu::ProcessSignals signals(menu.login.login);
  svmenu::PosixTerminal terminal(signals, description);
  svmenu::Console console(terminal);
  svmenu::PosixDosHost host(signals, settled->settings.settings, settled->settings.jobEnvironment, settled->guard,
                            ownPath);
  // The host's side of a fatal error, under the report the screen keeps:
  // which host path was looked for, and which setting named it.
  const auto toStandardError = [](std::string_view line) {
    std::fprintf(stderr, "svmenu: %.*s\n", static_cast<int>(line.size()), line.data());
  };
  return svmenu::runProgram(console, svmenu::jobLauncher(host, start.log()), start.log(), toStandardError);
}

template <class... Branches>
struct OneOf : Branches... {
  using Branches::operator()...;
};

}  // namespace

int main(int argc, char** argv) try {
  // Read once; before the terminal is touched, since an option's answer
  // changes nothing on it.
  const std::string ownPath = svmenu::ownExecutablePath();
  const svmenu::StartPlan plan = svmenu::planStart(
      argc, argv,
      {ownPath, ::isatty(STDIN_FILENO) == 1, ::isatty(STDOUT_FILENO) == 1, [&ownPath] {
         const std::optional<svmenu::AccountEntry> account = svmenu::accountEntry(::getuid());
         return account && svmenu::isThisProgram(account->shell, ownPath);
       }});
  return std::visit(
      OneOf{
          [](const svmenu::AnswerStart& answer) { return svmenu::deliverAnswer(answer.answer); },
          [](const svmenu::RefusedLogin& refused) { return refuse(refused); },
          // The check of a set-up needs no terminal, and changes and runs nothing.
          [&](const svmenu::CheckStart& check) { return svmenu::runCheckCommand(check.request, toolLayout(), ownPath); },
          [&](const svmenu::JobStart& job) { return runJob(job, ownPath); },
          [&](const svmenu::MenuStart& menu) { return runMenu(menu, ownPath); },
      },
      plan);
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
