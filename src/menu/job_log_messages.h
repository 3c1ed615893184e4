#pragma once
// The texts of the job log, built from plain facts. Every name and path that
// comes from the host (a directory, a file, the user, the terminal, a fault's
// text) goes in with its control characters and backslashes escaped
// (escapeForLog), so that a file name can neither start a line of its own in
// a log viewer nor send a sequence to the viewer's terminal, nor pass for an
// escape.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "base/escaped_text.h"
#include "dos/dos_host.h"
#include "menu/session_facts.h"

namespace svmenu {

// A job as the log names it: "job 1 (FULL backup)", and on every line of a
// job that --job started, "job 1 (FULL backup) from --job" (its start line
// says so where the menu's names the terminal).
struct LoggedJob {
  int number;
  std::string_view name;
};

// A setup copy that ended with a status other than 0, and what the host
// found of its two files right after it.
struct FailedSetupCopy {
  std::string_view command;    // "COPY INCR.SV STARTUP.SV"
  int status;
  std::string_view source;     // "INCR.SV"
  std::string_view target;     // "STARTUP.SV"
  std::string_view directory;  // where it ran, as the host names it
  std::optional<SetupCopyFinding> finding;
};

// How a wait for another job's lock ended (--wait).
enum class LockWaitEnd {
  jobStarts,     // the lock came free, and this job starts
  stillTaken,    // the other job still ran when the time was up: not started
  refusedAfter,  // the lock came free, but the check refused this job
  askedToEnd,    // a termination ended the wait: not started
};

// Whole seconds, the fraction dropped: "2 s", "12 min 3 s", "1 h 0 min 5 s".
std::string durationText(std::chrono::steady_clock::duration took);

// "job 1 (FULL backup) started by USER on TERMINAL in DIRECTORY", or "...
// by USER from --job in DIRECTORY" for a job that --job started, with ",
// as the account's login" after it where --job ran at a login (and that
// argv did not mark it, where it did not).
std::string jobStartedText(const LoggedJob& job, const SessionFacts& session, std::string_view directory);
std::string toolEndedText(const LoggedJob& job, JobOrigin origin, std::string_view tool, int status,
                          std::chrono::steady_clock::duration took);
// "...: the setup copy COPY INCR.SV STARTUP.SV ended with status 1: INCR.SV
// is not in DIRECTORY; the tool was not started".
std::string setupCopyFailedText(const LoggedJob& job, JobOrigin origin, const FailedSetupCopy& copy);
// The run was asked to end (a signal) before the tool started.
std::string endAskedBeforeToolText(const LoggedJob& job, JobOrigin origin);
// The holder may be a menu or a job that --job started: the text names
// neither, but the holder's pid where the host found it, whose own lines
// in the log say who started it and where.
std::string lockTakenText(const LoggedJob& job, JobOrigin origin, std::string_view directory,
                          const std::optional<LockHolder>& holder);
// A wait for the lock (--wait): its beginning, for at most `atMost` (none:
// for as long as it takes), and its end after `waited`.
std::string lockWaitBeganText(const LoggedJob& job, JobOrigin origin, std::string_view directory,
                              std::optional<std::chrono::seconds> atMost, const std::optional<LockHolder>& holder);
std::string lockWaitEndedText(const LoggedJob& job, JobOrigin origin, std::string_view directory,
                              std::chrono::steady_clock::duration waited, LockWaitEnd end);
// Who could change the file says which text: "this account can change the
// tool's files in DIRECTORY (FILE)", or "another account could change the
// tool's files in DIRECTORY (FILE: WHY)".
std::string unsafeToolFileRefusedText(const LoggedJob& job, JobOrigin origin, std::string_view directory,
                                      const UnsafeToolFile& file);
// A login refused before the menu was shown: asked to run a command (the
// words after -c), started without a terminal, or on a terminal whose type
// cannot move the cursor.
std::string loginRefusedCommandText(const SessionFacts& session, std::string_view command);
std::string loginRefusedNoTerminalText(const SessionFacts& session);
std::string loginRefusedTerminalTypeText(const SessionFacts& session, std::string_view terminalType);
// At a login: "login of USER on TERMINAL: the jobs get no TERM, ..." for a
// TERM that names no terminal type.
std::string terminalTypeLeftOutText(const SessionFacts& session, std::string_view terminalType);
std::string menuStartedText(const SessionFacts& session);
std::string menuEndedText(int status);
// The report's line, and after it what the host told besides (FatalError's
// hostDetail), when it told anything.
std::string fatalErrorText(std::string_view report, std::string_view hostDetail = {});
// A settings file the menu would not use: what is wrong with it, as the
// menu's line on standard error says it after the program's name ("FILE:
// line N: FAULT").
std::string settingsRefusedText(std::string_view fault);

}  // namespace svmenu
