#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "console/console.h"
#include "dos/dos_host.h"
#include "menu/job_log.h"
#include "menu/menu_cycle.h"
#include "menu/menu_entry_table.h"

namespace svmenu {

// The entry whose job a choice runs. As in the PC menu, a choice that names
// no job (5, 0, anything else) takes the incremental backup's row (3).
const MenuEntry& jobRow(std::int16_t choice);

// The line under the report of a setup copy that failed.
inline constexpr std::string_view setupFailedLine =
    "The tool was not started: its setup file could not be put in place.";
// The line, from row 12, of a job refused because another job holds the
// tool directory: a menu's, or one that `svmenu --job` started (a scheduled
// one, say), so it names neither.
inline constexpr std::string_view lockTakenLine =
    joinedText<"Another job is running in ", toolDirectoryText, "; this one was not started.">;
// The line under the report of a setup copy that was stopped by Ctrl+C or
// Ctrl+\ (copyWasStopped): the operator stopped the job, and nothing is
// wrong with the setup file.
inline constexpr std::string_view copyStoppedLine = "The job was stopped before the tool started.";
// Whether a copy's status is a shell's for a command that SIGINT or SIGQUIT
// ended (128 + n).
constexpr bool copyWasStopped(int status) { return status == 130 || status == 131; }
// The line under the messages of a tool that ended with a status other than 0.
std::string toolFailedLine(int status);

// The line of a job refused because the account can change the files it
// would run (DosHost::unsafeToolFile), and of root's job refused because
// another account can.
inline constexpr std::string_view changeableFilesLine =
    joinedText<"The job was not started: this account can change files in ", toolDirectoryText, ".">;
inline constexpr std::string_view openFilesLine =
    joinedText<"The job was not started: another account can change files in ", toolDirectoryText, ".">;
// The one of the two that says who could change `file`.
std::string_view unsafeToolFileLine(const UnsafeToolFile& file);

// Runs the job of a menu choice 1 to 4 on the host's DOS services, through
// the job's steps (job_steps.h). The cycle has cleared the screen and put the
// cursor on row 12. Returns true when the tool was started, and the cycle
// then sets the choice's mark.
//
//  1. The tool directory becomes current and its job lock is taken. When
//     another job holds it, lockTakenLine is written and the first key
//     returns false: nothing is copied or run.
//  2. Where the account could change a file the job would run (a login on
//     POSIX), or another account could and root runs the menu (POSIX),
//     unsafeToolFileLine is written and the first key returns false:
//     nothing is copied or run.
//  3. The command interpreter copies the choice's setup file over
//     STARTUP.SV. A copy whose command does not end with status 0 has not put
//     the setup in place, and the tool would run with whatever an earlier job
//     left: the tool is not started. The copy's report stays in view with
//     setupFailedLine under it (copyStoppedLine where Ctrl+C or Ctrl+Backslash
//     stopped it), and the first key returns false.
//  4. The screen is cleared and the tool started; the lock goes when it ends.
//     Whatever waits to be read then (what the tool left unread, a paste) is
//     thrown away: it was meant for the tool, never for the menu.
//     The lock is never held while a line waits for its key: a job of
//     another menu, or a scheduled one, is not refused because nobody has
//     read a line yet.
//  5. A tool that ended with 0 is cleared at once, and the bell sounds twice.
//     One that ended otherwise keeps its messages in view with
//     toolFailedLine under them; the bell sounds twice at once, and the first
//     key returns (true: the tool was started).
//
// A key that dismisses one of these lines is one key: whatever came with it
// is thrown away too.
//
// The job log gets one message for the job's start (once the lock is held)
// and one for its end: the tool's status and how long it ran, the failed
// setup copy, or the refusal. A termination asked for while a command ran
// ends the program as runCommand says, after the message of that command.
bool launchJobFromMenu(Console& console, DosHost& host, std::int16_t choice, JobLog& log);
// The same, with no job log.
bool launchJobFromMenu(Console& console, DosHost& host, std::int16_t choice);

// launchJobFromMenu on `host`, as the menu cycle calls it; `log` must outlive it.
JobLauncher jobLauncher(DosHost& host, JobLog& log);
// The same, with no job log.
JobLauncher jobLauncher(DosHost& host);

}  // namespace svmenu
