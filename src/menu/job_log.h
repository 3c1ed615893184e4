#pragma once
// The job log: one message for each job's start and end, each refusal, and
// the menu's own start, end and fatal error, for the administrator to read
// later in the host's system log (dos/system_log.h).
//
// Callers name the event; the texts are job_log_messages.h's, and the
// priority is chosen here: a job that failed or was refused is a warning, a
// fatal error or a refused settings file an error, the rest information.
// Every line goes out cut to logLineLimit (cutLogLine).
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "dos/dos_host.h"
#include "dos/system_log.h"
#include "menu/job_log_messages.h"
#include "menu/session_facts.h"

namespace svmenu {

class JobLog {
public:
  using Duration = std::chrono::steady_clock::duration;

  // `session` is the host's: who runs the menu, and where. `log` must
  // outlive this.
  explicit JobLog(SystemLog& log, SessionFacts session = {}) : log_(log), session_(std::move(session)) {}

  const SessionFacts& session() const { return session_; }

  // The menu's life.
  void menuStarted();
  // A status other than 0 is a warning.
  void menuEnded(int status);
  // `report` is the report's line; `hostDetail` what the host told besides.
  void fatalError(std::string_view report, std::string_view hostDetail = {});
  // `fault` is what the menu's line on standard error says after the
  // program's name: the file and what is wrong with it.
  void settingsRefused(std::string_view fault);

  // A login refused before the menu was shown (warnings): asked to run a
  // command, without a terminal, or on a terminal that cannot move the
  // cursor (`terminalType` is TERM's value).
  void loginRefusedCommand(std::string_view command);
  void loginRefusedNoTerminal();
  void loginRefusedTerminalType(std::string_view terminalType);
  // At a login, a TERM that the jobs do not get (a warning).
  void terminalTypeLeftOut(std::string_view terminalType);

  // A job's life. `directory` is the tool directory as the host names it.
  // Each line names where the job came from (session().origin).
  void jobStarted(const LoggedJob& job, std::string_view directory);
  // A status other than 0 is a warning.
  void toolEnded(const LoggedJob& job, std::string_view tool, int status, Duration took);
  void setupCopyFailed(const LoggedJob& job, const FailedSetupCopy& copy);
  void endAskedBeforeTool(const LoggedJob& job);
  // Another job holds the lock: `holder` where the host could tell who.
  void lockTaken(const LoggedJob& job, std::string_view directory, const std::optional<LockHolder>& holder = {});
  // A wait for the lock (--wait) begins (information), and ends: a warning
  // when the job does not start after it.
  void lockWaitBegan(const LoggedJob& job, std::string_view directory, std::optional<std::chrono::seconds> atMost,
                     const std::optional<LockHolder>& holder = {});
  void lockWaitEnded(const LoggedJob& job, std::string_view directory, Duration waited, LockWaitEnd end);
  // A job refused because the account, or (for root) another account, can
  // change one of the files it would run: `file` is the first of them.
  void unsafeToolFileRefused(const LoggedJob& job, std::string_view directory, const UnsafeToolFile& file);

private:
  void write(LogPriority priority, std::string text);

  SystemLog& log_;
  SessionFacts session_;
};

}  // namespace svmenu
