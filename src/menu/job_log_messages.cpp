/*
 * Words the job log's lines. The functions keep no state and write nothing: each builds a string
 * from its arguments, and JobLog chooses the priority and sends it. Small helpers word the parts
 * that several lines share, such as the job, the user, the terminal and the lock's holder, so
 * these read alike throughout the log. Directories, commands, user names and terminal names pass
 * through escapeForLog one by one as they are joined to the fixed words.
 */
#include "menu/job_log_messages.h"

namespace svmenu {

namespace {

std::string jobText(const LoggedJob& job) {
  // A job numbered 2 and named daily gives "job 2 (daily)".
  return "job " + std::to_string(job.number) + " (" + std::string(job.name) + ")";
}

// Every line of a job names where it came from: a line read on its own, in
// a log that the timer, cron and the operators' menus all write, says whose
// it is.
std::string jobText(const LoggedJob& job, JobOrigin origin) {
  // A job from the menu gets no addition, so a line without " from --job" is the menu's.
  return jobText(job) + (origin == JobOrigin::jobOption ? " from --job" : "");
}

std::string userText(const SessionFacts& session) {
  // An empty name means the host found none; the words put in its place keep the sentence whole.
  return session.user.empty() ? std::string("an unknown user") : escapeForLog(session.user);
}

std::string terminalText(const SessionFacts& session) {
  return session.terminal.empty() ? std::string("no terminal") : escapeForLog(session.terminal);
}

// " (held by pid 1234)" after the directory whose lock another job holds,
// where the host found who; nothing where it did not.
std::string heldByText(const std::optional<LockHolder>& holder) {
  return holder ? " (held by pid " + std::to_string(holder->pid) + ")" : std::string();
}

// "the job running in DIRECTORY (held by pid 1234)".
std::string otherJobText(std::string_view directory, const std::optional<LockHolder>& holder) {
  return "the job running in " + escapeForLog(directory) + heldByText(holder);
}

std::string findingText(const FailedSetupCopy& copy) {
  // Read without a test: the caller must have made sure that copy.finding holds a value, as
  // setupCopyFailedText does.
  const SetupCopyFinding& finding = *copy.finding;
  // Built ahead for the three kinds that use it; a missing source is its own explanation and
  // leaves the reason out.
  const std::string reason = " (" + escapeForLog(finding.reason) + ")";
  switch (finding.kind) {
    case SetupCopyFinding::Kind::sourceMissing:
      return escapeForLog(copy.source) + " is not in " + escapeForLog(copy.directory);
    case SetupCopyFinding::Kind::sourceUnreadable:
      return escapeForLog(copy.source) + " cannot be read" + reason;
    case SetupCopyFinding::Kind::targetUnwritable:
      return escapeForLog(copy.target) + " cannot be written" + reason;
    case SetupCopyFinding::Kind::targetCannotBeMade:
      return escapeForLog(copy.target) + " cannot be made in " + escapeForLog(copy.directory) + reason;
  }
  // Reached only by a kind that none of the cases names.
  return {};
}

// A login's start: whether argv marked it, or only the account's shell.
std::string loginText(const SessionFacts& session) {
  // Both texts begin with a comma because they are appended to a finished clause.
  return session.argvMarkedLogin ? ", as the account's login"
                                 : ", as the account's login (its login shell; argv did not mark it one)";
}

}  // namespace

std::string durationText(std::chrono::steady_clock::duration took) {
  // The cast drops the fraction: 59.9 seconds count as 59, and anything under one second reads "0
  // s".
  const auto total = std::chrono::duration_cast<std::chrono::seconds>(took).count();
  if (total < 0) return "0 s";
  // 3725 seconds give 3725 / 3600 = 1 hour, 3725 / 60 = 62 and 62 % 60 = 2 minutes, and 3725 % 60
  // = 5 seconds: "1 h 2 min 5 s".
  const auto hours = total / 3600;
  const auto minutes = total / 60 % 60;
  const auto seconds = total % 60;
  std::string text;
  if (hours > 0) text += std::to_string(hours) + " h ";
  // Once there are hours the minutes are shown even when they are 0, so 3605 seconds read "1 h 0
  // min 5 s"; 45 seconds read just "45 s".
  if (hours > 0 || minutes > 0) text += std::to_string(minutes) + " min ";
  return text + std::to_string(seconds) + " s";
}

std::string jobStartedText(const LoggedJob& job, const SessionFacts& session, std::string_view directory) {
  // A job from --job has no menu on a terminal: it may run from a timer
  // with no terminal at all, and the origin is what tells it apart.
  const std::string where = session.origin == JobOrigin::jobOption ? " from --job" : " on " + terminalText(session);
  // Only a --job start tells of the login here; for a job from the menu, menuStartedText has
  // already said it.
  const std::string asLogin = session.origin == JobOrigin::jobOption && session.login ? loginText(session) : "";
  // Uses the jobText without an origin, since `where` already says " from --job" and the words
  // would otherwise appear twice.
  return jobText(job) + " started by " + userText(session) + where + " in " + escapeForLog(directory) + asLogin;
}

std::string toolEndedText(const LoggedJob& job, JobOrigin origin, std::string_view tool, int status,
                          std::chrono::steady_clock::duration took) {
  const std::string prefix = jobText(job, origin) + ": " + escapeForLog(tool);
  // The interpreter's statuses for a command it could not start, as a shell
  // gives them: the tool itself never ran.
  if (status == 127) return prefix + " was not found (status 127)";
  if (status == 126) return prefix + " could not be run (status 126)";
  // Success is worded like failure, as in "ended with status 0 after 45 s"; the priority chosen by
  // JobLog sets them apart. The two lines above give no duration.
  return prefix + " ended with status " + std::to_string(status) + " after " + durationText(took);
}

std::string setupCopyFailedText(const LoggedJob& job, JobOrigin origin, const FailedSetupCopy& copy) {
  std::string text = jobText(job, origin) + ": the setup copy " + escapeForLog(copy.command) +
                     " ended with status " + std::to_string(copy.status);
  // Without a finding the line goes straight from the copy's status to the closing words.
  if (copy.finding) text += ": " + findingText(copy);
  return text + "; the tool was not started";
}

std::string endAskedBeforeToolText(const LoggedJob& job, JobOrigin origin) {
  // The one asked to end is named by origin, because a --job run has no menu.
  const char* asked = origin == JobOrigin::jobOption ? "svmenu --job was asked to end" : "the menu was asked to end";
  return jobText(job, origin) + ": " + asked + "; the tool was not started";
}

std::string lockTakenText(const LoggedJob& job, JobOrigin origin, std::string_view directory,
                          const std::optional<LockHolder>& holder) {
  return jobText(job, origin) + ": not started, another job is running in " + escapeForLog(directory) +
         heldByText(holder);
}

std::string lockWaitBeganText(const LoggedJob& job, JobOrigin origin, std::string_view directory,
                              std::optional<std::chrono::seconds> atMost, const std::optional<LockHolder>& holder) {
  // An absent limit means waiting for ever, while a limit of 0 still reads "waiting up to 0 s".
  // The limit stays in plain seconds, so 3600 is not turned into hours as durationText would do.
  const std::string howLong =
      atMost ? "waiting up to " + std::to_string(atMost->count()) + " s" : std::string("waiting with no time limit");
  return jobText(job, origin) + ": " + howLong + " for " + otherJobText(directory, holder);
}

std::string lockWaitEndedText(const LoggedJob& job, JobOrigin origin, std::string_view directory,
                              std::chrono::steady_clock::duration waited, LockWaitEnd end) {
  // No holder is passed to this function, so the other job is named by its directory alone. The
  // text ends in "; " for the outcome chosen below.
  std::string text = jobText(job, origin) + ": waited " + durationText(waited) + " for " +
                     otherJobText(directory, std::nullopt) + "; ";
  switch (end) {
    case LockWaitEnd::jobStarts: return text + "that job has ended, and this one starts now";
    case LockWaitEnd::stillTaken: return text + "that job still runs, so this one was not started";
    case LockWaitEnd::refusedAfter: return text + "that job has ended, but this one was not started";
    case LockWaitEnd::askedToEnd: return text + "asked to end, this one was not started";
  }
  return text;
}

std::string unsafeToolFileRefusedText(const LoggedJob& job, JobOrigin origin, std::string_view directory,
                                      const UnsafeToolFile& file) {
  // When the account itself can change the files, the path says enough; for another account
  // file.why is added to explain how.
  if (file.changer == UnsafeToolFile::Changer::thisAccount)
    return jobText(job, origin) + ": not started, this account can change the tool's files in " +
           escapeForLog(directory) + " (" + escapeForLog(file.path) + ")";
  return jobText(job, origin) + ": not started, another account could change the tool's files in " +
         escapeForLog(directory) + " (" + escapeForLog(file.path) + ": " + escapeForLog(file.why) + ")";
}

namespace {

std::string loginRefused(const SessionFacts& session) {
  // Ends in a colon and a blank: each refusal below adds only its reason.
  return "login of " + userText(session) + " on " + terminalText(session) + " refused: ";
}

}  // namespace

std::string loginRefusedCommandText(const SessionFacts& session, std::string_view command) {
  return loginRefused(session) + "asked to run the command \"" + escapeForLog(command) +
         "\", and it runs no commands";
}

std::string loginRefusedNoTerminalText(const SessionFacts& session) {
  return loginRefused(session) + "it needs a terminal on standard input and output";
}

std::string loginRefusedTerminalTypeText(const SessionFacts& session, std::string_view terminalType) {
  return loginRefused(session) + "the terminal type \"" + escapeForLog(terminalType) +
         "\" cannot move the cursor";
}

std::string terminalTypeLeftOutText(const SessionFacts& session, std::string_view terminalType) {
  // Not built on loginRefused, because this login goes on and only the jobs lose TERM. The limits
  // in the text are mere words here; the test is made before the call, so a change to it has to be
  // repeated in this sentence.
  return "login of " + userText(session) + " on " + terminalText(session) + ": the jobs get no TERM, since \"" +
         escapeForLog(terminalType) + "\" is no terminal type (1 to 64 letters, digits, '.', '_', '+' or '-')";
}

std::string menuStartedText(const SessionFacts& session) {
  // Says so outright when the start was no login, so that the absence of login words is never left
  // to be interpreted.
  return "menu started by " + userText(session) + " on " + terminalText(session) +
         (session.login ? loginText(session) : ", not as a login");
}

std::string menuEndedText(int status) { return "menu ended with status " + std::to_string(status); }

std::string fatalErrorText(std::string_view report, std::string_view hostDetail) {
  std::string text = "fatal error: " + escapeForLog(report);
  // With no detail from the host the line ends after the report, without a dangling semicolon.
  if (!hostDetail.empty()) text += "; " + escapeForLog(hostDetail);
  return text;
}

std::string settingsRefusedText(std::string_view fault) {
  return "not started, the settings file cannot be used: " + escapeForLog(fault);
}

}  // namespace svmenu
