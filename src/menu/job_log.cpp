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

void JobLog::settingsRefused(std::string_view fault) {
  log_.write(LogPriority::error, settingsRefusedText(fault));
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
             toolEndedText(job, tool, status, took));
}

void JobLog::setupCopyFailed(const LoggedJob& job, int status) {
  log_.write(LogPriority::warning, setupCopyFailedText(job, status));
}

void JobLog::endAskedBeforeTool(const LoggedJob& job) {
  log_.write(LogPriority::warning, endAskedBeforeToolText(job, session_.origin));
}

void JobLog::lockTaken(const LoggedJob& job, std::string_view directory) {
  log_.write(LogPriority::warning, lockTakenText(job, directory));
}

void JobLog::unsafeToolFileRefused(const LoggedJob& job, std::string_view directory, const UnsafeToolFile& file) {
  log_.write(LogPriority::warning, unsafeToolFileRefusedText(job, directory, file));
}

}  // namespace svmenu
