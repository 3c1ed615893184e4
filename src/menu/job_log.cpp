/*
 * Turns each event its callers name into one line of the system log. An event method has its text
 * worded by a function of menu/job_log_messages.h, picks the priority and hands both to write(),
 * which alone calls the SystemLog. The session facts are fixed at construction and nothing is
 * remembered between events, so the log's order is simply the order of the calls.
 */
#include "menu/job_log.h"

#include "base/escaped_text.h"

namespace svmenu {

// Events go through here rather than to log_ directly, since this is where the cut is made; a new
// event has to do the same.
void JobLog::write(LogPriority priority, std::string text) { log_.write(priority, cutLogLine(std::move(text))); }

void JobLog::menuStarted() { write(LogPriority::info, menuStartedText(session_)); }

void JobLog::menuEnded(int status) {
  write(status == 0 ? LogPriority::info : LogPriority::warning,
             menuEndedText(status));
}

void JobLog::fatalError(std::string_view report, std::string_view hostDetail) {
  write(LogPriority::error, fatalErrorText(report, hostDetail));
}

void JobLog::settingsRefused(std::string_view fault) {
  write(LogPriority::error, settingsRefusedText(fault));
}

void JobLog::loginRefusedCommand(std::string_view command) {
  write(LogPriority::warning, loginRefusedCommandText(session_, command));
}

void JobLog::loginRefusedNoTerminal() { write(LogPriority::warning, loginRefusedNoTerminalText(session_)); }

void JobLog::loginRefusedTerminalType(std::string_view terminalType) {
  write(LogPriority::warning, loginRefusedTerminalTypeText(session_, terminalType));
}

void JobLog::terminalTypeLeftOut(std::string_view terminalType) {
  write(LogPriority::warning, terminalTypeLeftOutText(session_, terminalType));
}

void JobLog::jobStarted(const LoggedJob& job, std::string_view directory) {
  // The start line gets the whole session, because it names the user and the terminal; the job's
  // later lines get only the origin.
  write(LogPriority::info, jobStartedText(job, session_, directory));
}

void JobLog::toolEnded(const LoggedJob& job, std::string_view tool, int status, Duration took) {
  // Statuses 126 and 127 are warnings too, though their text speaks of a tool that could not be
  // started.
  write(status == 0 ? LogPriority::info : LogPriority::warning,
        toolEndedText(job, session_.origin, tool, status, took));
}

void JobLog::setupCopyFailed(const LoggedJob& job, const FailedSetupCopy& copy) {
  write(LogPriority::warning, setupCopyFailedText(job, session_.origin, copy));
}

void JobLog::endAskedBeforeTool(const LoggedJob& job) {
  write(LogPriority::warning, endAskedBeforeToolText(job, session_.origin));
}

void JobLog::lockTaken(const LoggedJob& job, std::string_view directory, const std::optional<LockHolder>& holder) {
  write(LogPriority::warning, lockTakenText(job, session_.origin, directory, holder));
}

void JobLog::lockWaitBegan(const LoggedJob& job, std::string_view directory,
                           std::optional<std::chrono::seconds> atMost, const std::optional<LockHolder>& holder) {
  // Waiting is no failure yet; lockWaitEnded gives the outcome its own priority.
  write(LogPriority::info, lockWaitBeganText(job, session_.origin, directory, atMost, holder));
}

void JobLog::lockWaitEnded(const LoggedJob& job, std::string_view directory, Duration waited, LockWaitEnd end) {
  // Only jobStarts is information; any other end means this job did not run.
  write(end == LockWaitEnd::jobStarts ? LogPriority::info : LogPriority::warning,
             lockWaitEndedText(job, session_.origin, directory, waited, end));
}

void JobLog::unsafeToolFileRefused(const LoggedJob& job, std::string_view directory, const UnsafeToolFile& file) {
  write(LogPriority::warning, unsafeToolFileRefusedText(job, session_.origin, directory, file));
}

}  // namespace svmenu
