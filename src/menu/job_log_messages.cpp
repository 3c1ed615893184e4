#include "menu/job_log_messages.h"

namespace svmenu {

namespace {

std::string jobText(const LoggedJob& job) {
  return "job " + std::to_string(job.number) + " (" + std::string(job.name) + ")";
}

std::string userText(const SessionFacts& session) {
  return session.user.empty() ? std::string("an unknown user") : escapeControls(session.user);
}

std::string terminalText(const SessionFacts& session) {
  return session.terminal.empty() ? std::string("no terminal") : escapeControls(session.terminal);
}

// A login's start: whether argv marked it, or only the account's shell.
std::string loginText(const SessionFacts& session) {
  return session.argvMarkedLogin ? ", as the account's login"
                                 : ", as the account's login (its login shell; argv did not mark it one)";
}

}  // namespace

std::string durationText(std::chrono::steady_clock::duration took) {
  const auto total = std::chrono::duration_cast<std::chrono::seconds>(took).count();
  if (total < 0) return "0 s";
  const auto hours = total / 3600;
  const auto minutes = total / 60 % 60;
  const auto seconds = total % 60;
  std::string text;
  if (hours > 0) text += std::to_string(hours) + " h ";
  if (hours > 0 || minutes > 0) text += std::to_string(minutes) + " min ";
  return text + std::to_string(seconds) + " s";
}

std::string jobStartedText(const LoggedJob& job, const SessionFacts& session, std::string_view directory) {
  // A job from --job has no menu on a terminal: it may run from a timer
  // with no terminal at all, and the origin is what tells it apart.
  const std::string where = session.origin == JobOrigin::jobOption ? " from --job" : " on " + terminalText(session);
  const std::string asLogin = session.origin == JobOrigin::jobOption && session.login ? loginText(session) : "";
  return jobText(job) + " started by " + userText(session) + where + " in " + escapeControls(directory) + asLogin;
}

std::string toolEndedText(const LoggedJob& job, std::string_view tool, int status,
                          std::chrono::steady_clock::duration took) {
  // The interpreter's statuses for a command it could not start, as a shell
  // gives them: the tool itself never ran.
  if (status == 127) return jobText(job) + ": " + escapeControls(tool) + " was not found (status 127)";
  if (status == 126) return jobText(job) + ": " + escapeControls(tool) + " could not be run (status 126)";
  return jobText(job) + ": " + escapeControls(tool) + " ended with status " + std::to_string(status) + " after " +
         durationText(took);
}

std::string setupCopyFailedText(const LoggedJob& job, int status) {
  return jobText(job) + ": the setup copy ended with status " + std::to_string(status) +
         "; the tool was not started";
}

std::string endAskedBeforeToolText(const LoggedJob& job, JobOrigin origin) {
  const char* asked = origin == JobOrigin::jobOption ? "svmenu --job was asked to end" : "the menu was asked to end";
  return jobText(job) + ": " + asked + "; the tool was not started";
}

std::string lockTakenText(const LoggedJob& job, std::string_view directory) {
  return jobText(job) + ": not started, another job is running in " + escapeControls(directory);
}

std::string unsafeToolFileRefusedText(const LoggedJob& job, std::string_view directory, const UnsafeToolFile& file) {
  if (file.changer == UnsafeToolFile::Changer::thisAccount)
    return jobText(job) + ": not started, this account can change the tool's files in " + escapeControls(directory) +
           " (" + escapeControls(file.path) + ")";
  return jobText(job) + ": not started, another account could change the tool's files in " +
         escapeControls(directory) + " (" + escapeControls(file.path) + ": " + escapeControls(file.why) + ")";
}

namespace {

std::string loginRefused(const SessionFacts& session) {
  return "login of " + userText(session) + " on " + terminalText(session) + " refused: ";
}

}  // namespace

std::string loginRefusedCommandText(const SessionFacts& session, std::string_view command) {
  return loginRefused(session) + "asked to run the command \"" + escapeControls(command) +
         "\", and it runs no commands";
}

std::string loginRefusedNoTerminalText(const SessionFacts& session) {
  return loginRefused(session) + "it needs a terminal on standard input and output";
}

std::string loginRefusedTerminalTypeText(const SessionFacts& session, std::string_view terminalType) {
  return loginRefused(session) + "the terminal type \"" + escapeControls(terminalType) +
         "\" cannot move the cursor";
}

std::string menuStartedText(const SessionFacts& session) {
  return "menu started by " + userText(session) + " on " + terminalText(session) +
         (session.login ? loginText(session) : ", not as a login");
}

std::string menuEndedText(int status) { return "menu ended with status " + std::to_string(status); }

std::string fatalErrorText(std::string_view report, std::string_view hostDetail) {
  std::string text = "fatal error: " + escapeControls(report);
  if (!hostDetail.empty()) text += "; " + escapeControls(hostDetail);
  return text;
}

std::string settingsRefusedText(std::string_view fault) {
  return "not started, the settings file cannot be used: " + escapeControls(fault);
}

}  // namespace svmenu
