#include "menu/job_log.h"

namespace svmenu {

void JobLog::menuStarted() { log_.write(LogPriority::info, menuStartedText(session_)); }

void JobLog::menuEnded(int status) {
  log_.write(status == 0 ? LogPriority::info : LogPriority::warning,
             menuEndedText(status));
}

void JobLog::fatalError(std::string_view report, std::string_view hostDetail) {
  log_.write(LogPriority::error, fatalErrorText(report, hostDetail));
}

void JobLog::settingsRefused(std::string_view report) {
  log_.write(LogPriority::error, settingsRefusedText(report));
}

void JobLog::loginRefusedCommand(std::string_view command) {
  log_.write(LogPriority::warning, loginRefusedCommandText(session_, command));
}

void JobLog::loginRefusedNoTerminal() { log_.write(LogPriority::warning, loginRefusedNoTerminalText(session_)); }

void JobLog::loginRefusedTerminalType(std::string_view terminalType) {
  log_.write(LogPriority::warning, loginRefusedTerminalTypeText(session_, terminalType));
}

void JobLog::jobStarted(const LoggedJob& job, std::string_view directory) {
  log_.write(LogPriority::info, jobStartedText(job, session_, directory));
}

void JobLog::toolEnded(const LoggedJob& job, std::string_view tool, int status, Duration took) {
  log_.write(status == 0 ? LogPriority::info : LogPriority::warning,
             toolEndedText(job, session_.origin, tool, status, took));
}

void JobLog::setupCopyFailed(const LoggedJob& job, const FailedSetupCopy& copy) {
  log_.write(LogPriority::warning, setupCopyFailedText(job, session_.origin, copy));
}

void JobLog::endAskedBeforeTool(const LoggedJob& job) {
  log_.write(LogPriority::warning, endAskedBeforeToolText(job, session_.origin));
}

void JobLog::lockTaken(const LoggedJob& job, std::string_view directory, const std::optional<LockHolder>& holder) {
  log_.write(LogPriority::warning, lockTakenText(job, session_.origin, directory, holder));
}

void JobLog::lockWaitBegan(const LoggedJob& job, std::string_view directory,
                           std::optional<std::chrono::seconds> atMost, const std::optional<LockHolder>& holder) {
  log_.write(LogPriority::info, lockWaitBeganText(job, session_.origin, directory, atMost, holder));
}

void JobLog::lockWaitEnded(const LoggedJob& job, std::string_view directory, Duration waited, LockWaitEnd end) {
  log_.write(end == LockWaitEnd::jobStarts ? LogPriority::info : LogPriority::warning,
             lockWaitEndedText(job, session_.origin, directory, waited, end));
}

void JobLog::changeableFileRefused(const LoggedJob& job, std::string_view directory, std::string_view file) {
  log_.write(LogPriority::warning, changeableFileRefusedText(job, session_.origin, directory, file));
}

void JobLog::openFileRefused(const LoggedJob& job, std::string_view directory, std::string_view file,
                             std::string_view why) {
  log_.write(LogPriority::warning, openFileRefusedText(job, session_.origin, directory, file, why));
}

}  // namespace svmenu
