#pragma once
// The texts of the job log, built from plain facts. Every name and path that
// comes from the host (a directory, a file, the user, the terminal, a fault's
// text) goes in with its control characters escaped (escapeControls), so
// that a file name can neither start a line of its own in a log viewer nor
// send a sequence to the viewer's terminal.
#include <chrono>
#include <string>
#include <string_view>

#include "base/escaped_text.h"
#include "dos/dos_host.h"
#include "menu/session_facts.h"

namespace svmenu {

// A job as the log names it: "job 1 (FULL backup)".
struct LoggedJob {
  int number;
  std::string_view name;
};


// Whole seconds, the fraction dropped: "2 s", "12 min 3 s", "1 h 0 min 5 s".
std::string durationText(std::chrono::steady_clock::duration took);

// "job 1 (FULL backup) started by USER on TERMINAL in DIRECTORY", or "...
// by USER from --job in DIRECTORY" for a job that --job started, with ",
// as the account's login" after it where --job ran at a login (and that
// argv did not mark it, where it did not).
std::string jobStartedText(const LoggedJob& job, const SessionFacts& session, std::string_view directory);
std::string toolEndedText(const LoggedJob& job, std::string_view tool, int status,
                          std::chrono::steady_clock::duration took);
std::string setupCopyFailedText(const LoggedJob& job, int status);
// The run was asked to end (a signal) before the tool started.
std::string endAskedBeforeToolText(const LoggedJob& job, JobOrigin origin);
// The holder may be a menu or a job that --job started: the text names
// neither.
std::string lockTakenText(const LoggedJob& job, std::string_view directory);
// Who could change the file says which text: "this account can change the
// tool's files in DIRECTORY (FILE)", or "another account could change the
// tool's files in DIRECTORY (FILE: WHY)".
std::string unsafeToolFileRefusedText(const LoggedJob& job, std::string_view directory, const UnsafeToolFile& file);
// A login refused before the menu was shown: asked to run a command (the
// words after -c), started without a terminal, or on a terminal whose type
// cannot move the cursor.
std::string loginRefusedCommandText(const SessionFacts& session, std::string_view command);
std::string loginRefusedNoTerminalText(const SessionFacts& session);
std::string loginRefusedTerminalTypeText(const SessionFacts& session, std::string_view terminalType);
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
