/*
 * Checks the exact wording and priority of the job log's lines, and the helpers that escape, cut
 * and time them. The tests that go through a JobLog build it from a RecordingSystemLog and the
 * facts of a session, call its events, and compare what the recorder then holds. The others call
 * escapeControls, escapeForLog, cutLogLine and durationText directly, so that a failure there can
 * be told from one in a message. Expected texts are written out whole, so a change of a single
 * word in a message has to be made here too. Each recorder lives for one case or one sequence of
 * events, and no state passes from test to test.
 */
#include "menu/job_log.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "support/recording_system_log.h"

namespace svmenu {
namespace {

using namespace std::chrono_literals;
using testing::LoggedMessage;
using testing::RecordingSystemLog;

// Turns a priority into a word, so that a failed comparison shows "info" against "warning" and not
// two bare values. A value that the switch does not list ends as "?", and two such values would
// compare as equal, so a new priority needs its own case here.
std::string priorityName(LogPriority priority) {
  switch (priority) {
    case LogPriority::info: return "info";
    case LogPriority::warning: return "warning";
    case LogPriority::error: return "error";
  }
  return "?";
}

// Every event the job log knows, with its priority and its text.
TEST(JobLog, EachEventHasItsPriorityAndItsText) {
  // LoggedJob keeps its name as a view. The names here are string literals, which last for the
  // whole program, so the views stay valid in every event that uses these jobs.
  const LoggedJob full{1, "FULL backup"};
  const LoggedJob daily{2, "DAILY backup"};
  const LoggedJob incremental{3, "INCREMENTAL backup"};
  const LoggedJob restore{4, "RESTORE"};
  // The events below capture this string by reference, and the failed copies take views of it, so
  // it must outlive the table and the loop that runs it.
  const std::string dir = "/srv/dos/c/SAVANTOR";
  // One event, held as a function so that the table can list calls with different arguments; the
  // loop gives each its own log. The text is compared whole and not searched for a part.
  struct Case {
    std::function<void(JobLog&)> event;
    LogPriority priority;
    std::string text;
  };
  // A tool's status 0 is logged as info and its other statuses as warnings; 143 from the menu is a
  // warning as well. Statuses 126 and 127 change the wording and drop the duration, while 137 is
  // reported like an ordinary status. Only a fatal error and a refused settings file have the
  // priority error. In the first failed copy the empty braces stand for no finding, so its text
  // goes from the status straight to "the tool was not started".
  const Case cases[] = {
      {[&](JobLog& log) { log.jobStarted(full, dir); }, LogPriority::info,
       "job 1 (FULL backup) started by operator on /dev/pts/3 in /srv/dos/c/SAVANTOR"},
      {[&](JobLog& log) { log.jobStarted(incremental, dir); }, LogPriority::info,
       "job 3 (INCREMENTAL backup) started by operator on /dev/pts/3 in /srv/dos/c/SAVANTOR"},
      {[&](JobLog& log) { log.toolEnded(full, "BACKUP", 0, 12min + 3s + 900ms); }, LogPriority::info,
       "job 1 (FULL backup): BACKUP ended with status 0 after 12 min 3 s"},
      {[&](JobLog& log) { log.toolEnded(full, "BACKUP", 4, 2s); }, LogPriority::warning,
       "job 1 (FULL backup): BACKUP ended with status 4 after 2 s"},
      {[&](JobLog& log) { log.toolEnded(daily, "BACKUP", 1, 0s); }, LogPriority::warning,
       "job 2 (DAILY backup): BACKUP ended with status 1 after 0 s"},
      {[&](JobLog& log) { log.toolEnded(restore, "RESTORE", 137, 1h + 5s); }, LogPriority::warning,
       "job 4 (RESTORE): RESTORE ended with status 137 after 1 h 0 min 5 s"},
      // The interpreter's own statuses: the tool never ran.
      {[&](JobLog& log) { log.toolEnded(full, "BACKUP", 127, 0s); }, LogPriority::warning,
       "job 1 (FULL backup): BACKUP was not found (status 127)"},
      {[&](JobLog& log) { log.toolEnded(restore, "RESTORE", 126, 0s); }, LogPriority::warning,
       "job 4 (RESTORE): RESTORE could not be run (status 126)"},
      // A failed copy: the command, its status, and what the host found of
      // its two files.
      {[&](JobLog& log) { log.setupCopyFailed(full, {"COPY FULL.SV STARTUP.SV", 1, "FULL.SV", "STARTUP.SV", dir, {}}); },
       LogPriority::warning,
       "job 1 (FULL backup): the setup copy COPY FULL.SV STARTUP.SV ended with status 1; the tool was not started"},
      {[&](JobLog& log) {
         // The initializer follows the order of FailedSetupCopy's members: command, status,
         // source, target, directory, finding. For sourceMissing the finding's own text stays
         // empty, as the message gives the directory and has no reason in parentheses.
         log.setupCopyFailed(incremental, {"COPY INCR.SV STARTUP.SV", 1, "INCR.SV", "STARTUP.SV", dir,
                                           SetupCopyFinding{SetupCopyFinding::Kind::sourceMissing, {}}});
       },
       LogPriority::warning,
       "job 3 (INCREMENTAL backup): the setup copy COPY INCR.SV STARTUP.SV ended with status 1: INCR.SV is not in "
       "/srv/dos/c/SAVANTOR; the tool was not started"},
      {[&](JobLog& log) {
         // Here the finding brings the host's reason, which goes in parentheses after "cannot be
         // read". The directory is passed all the same, but this wording leaves it out.
         log.setupCopyFailed(incremental, {"COPY INCR.SV STARTUP.SV", 1, "INCR.SV", "STARTUP.SV", dir,
                                           SetupCopyFinding{SetupCopyFinding::Kind::sourceUnreadable, "Is a directory"}});
       },
       LogPriority::warning,
       "job 3 (INCREMENTAL backup): the setup copy COPY INCR.SV STARTUP.SV ended with status 1: INCR.SV cannot be "
       "read (Is a directory); the tool was not started"},
      {[&](JobLog& log) {
         // The finding's kind decides which of the two files is blamed: from here on it is the
         // target, STARTUP.SV, and no longer the source.
         log.setupCopyFailed(incremental,
                             {"COPY INCR.SV STARTUP.SV", 1, "INCR.SV", "STARTUP.SV", dir,
                              SetupCopyFinding{SetupCopyFinding::Kind::targetUnwritable, "Permission denied"}});
       },
       LogPriority::warning,
       "job 3 (INCREMENTAL backup): the setup copy COPY INCR.SV STARTUP.SV ended with status 1: STARTUP.SV cannot be "
       "written (Permission denied); the tool was not started"},
      {[&](JobLog& log) {
         // The one kind whose text needs both the directory and the reason, since a file that
         // cannot be made is a matter of the place it would be in.
         log.setupCopyFailed(restore,
                             {"COPY RESTORE.SV STARTUP.SV", 1, "RESTORE.SV", "STARTUP.SV", dir,
                              SetupCopyFinding{SetupCopyFinding::Kind::targetCannotBeMade, "Read-only file system"}});
       },
       LogPriority::warning,
       "job 4 (RESTORE): the setup copy COPY RESTORE.SV STARTUP.SV ended with status 1: STARTUP.SV cannot be made in "
       "/srv/dos/c/SAVANTOR (Read-only file system); the tool was not started"},
      {[&](JobLog& log) { log.endAskedBeforeTool(daily); }, LogPriority::warning,
       "job 2 (DAILY backup): the menu was asked to end; the tool was not started"},
      {[&](JobLog& log) { log.lockTaken(restore, dir); }, LogPriority::warning,
       "job 4 (RESTORE): not started, another job is running in /srv/dos/c/SAVANTOR"},
      // The holder, where the host found who holds the lock.
      {[&](JobLog& log) { log.lockTaken(restore, dir, LockHolder{1234}); }, LogPriority::warning,
       "job 4 (RESTORE): not started, another job is running in /srv/dos/c/SAVANTOR (held by pid 1234)"},
      // A wait for the lock: its beginning, and each of its ends.
      {[&](JobLog& log) { log.lockWaitBegan(daily, dir, std::chrono::seconds(3600), LockHolder{1234}); },
       LogPriority::info,
       "job 2 (DAILY backup): waiting up to 3600 s for the job running in /srv/dos/c/SAVANTOR (held by pid 1234)"},
      {[&](JobLog& log) { log.lockWaitBegan(daily, dir, std::nullopt); }, LogPriority::info,
       "job 2 (DAILY backup): waiting with no time limit for the job running in /srv/dos/c/SAVANTOR"},
      {[&](JobLog& log) { log.lockWaitEnded(daily, dir, 41min + 7s, LockWaitEnd::jobStarts); }, LogPriority::info,
       "job 2 (DAILY backup): waited 41 min 7 s for the job running in /srv/dos/c/SAVANTOR; that job has ended, "
       "and this one starts now"},
      {[&](JobLog& log) { log.lockWaitEnded(daily, dir, 1h, LockWaitEnd::stillTaken); }, LogPriority::warning,
       "job 2 (DAILY backup): waited 1 h 0 min 0 s for the job running in /srv/dos/c/SAVANTOR; that job still "
       "runs, so this one was not started"},
      {[&](JobLog& log) { log.lockWaitEnded(daily, dir, 3s, LockWaitEnd::refusedAfter); }, LogPriority::warning,
       "job 2 (DAILY backup): waited 3 s for the job running in /srv/dos/c/SAVANTOR; that job has ended, but this "
       "one was not started"},
      {[&](JobLog& log) { log.lockWaitEnded(daily, dir, 5s, LockWaitEnd::askedToEnd); }, LogPriority::warning,
       "job 2 (DAILY backup): waited 5 s for the job running in /srv/dos/c/SAVANTOR; asked to end, this one was "
       "not started"},
      {[&](JobLog& log) {
         // With thisAccount no reason is given, and the parentheses hold the file alone. The next
         // case, anotherAccount, adds its reason after a colon: "(FILE: writable by group)".
         log.unsafeToolFileRefused(full, dir, {UnsafeToolFile::Changer::thisAccount, dir + "/BACKUP"});
       },
       LogPriority::warning,
       "job 1 (FULL backup): not started, this account can change the tool's files in /srv/dos/c/SAVANTOR "
       "(/srv/dos/c/SAVANTOR/BACKUP)"},
      {[&](JobLog& log) { log.unsafeToolFileRefused(restore, dir, {UnsafeToolFile::Changer::anotherAccount, dir + "/RESTORE", "writable by group"}); },
       LogPriority::warning,
       "job 4 (RESTORE): not started, another account could change the tool's files in /srv/dos/c/SAVANTOR "
       "(/srv/dos/c/SAVANTOR/RESTORE: writable by group)"},
      {[&](JobLog& log) { log.loginRefusedCommand("ls -la"); }, LogPriority::warning,
       "login of operator on /dev/pts/3 refused: asked to run the command \"ls -la\", and it runs no commands"},
      {[&](JobLog& log) { log.loginRefusedNoTerminal(); }, LogPriority::warning,
       "login of operator on /dev/pts/3 refused: it needs a terminal on standard input and output"},
      {[&](JobLog& log) { log.loginRefusedTerminalType("dumb"); }, LogPriority::warning,
       "login of operator on /dev/pts/3 refused: the terminal type \"dumb\" cannot move the cursor"},
      {[&](JobLog& log) { log.terminalTypeLeftOut("xterm\x1b]0;x\x07"); }, LogPriority::warning,
       "login of operator on /dev/pts/3: the jobs get no TERM, since \"xterm\\x1b]0;x\\x07\" is no terminal type "
       "(1 to 64 letters, digits, '.', '_', '+' or '-')"},
      {[&](JobLog& log) { log.menuStarted(); }, LogPriority::info,
       "menu started by operator on /dev/pts/3, not as a login"},
      {[&](JobLog& log) { log.menuEnded(0); }, LogPriority::info, "menu ended with status 0"},
      {[&](JobLog& log) { log.menuEnded(143); }, LogPriority::warning, "menu ended with status 143"},
      {[&](JobLog& log) { log.fatalError("Path not found in module SVMENU   at address 0C04:0001"); },
       LogPriority::error, "fatal error: Path not found in module SVMENU   at address 0C04:0001"},
      {[&](JobLog& log) {
         // The second argument is the host's detail, joined to the report by "; ". The path holds
         // one backslash, written as two in this source; the log doubles it, which is why the
         // expected literal has four.
         log.fatalError("Path not found in module SVMENU   at address 0C04:0001",
                        "C:\\SAVANTOR is /srv/dos/c/SAVANTOR (drive C: from SVMENU_DRIVE_C in /etc/svmenu.conf line 3): "
                        "No such file or directory");
       },
       LogPriority::error,
       "fatal error: Path not found in module SVMENU   at address 0C04:0001; C:\\\\SAVANTOR is /srv/dos/c/SAVANTOR "
       "(drive C: from SVMENU_DRIVE_C in /etc/svmenu.conf line 3): No such file or directory"},
      {[&](JobLog& log) { log.settingsRefused("/etc/svmenu.conf: line 3: unknown name 'FOO'"); },
       LogPriority::error,
       "not started, the settings file cannot be used: /etc/svmenu.conf: line 3: unknown name 'FOO'"},
      {[&](JobLog& log) { log.settingsRefused("/etc/svmenu.conf: writable by group or others"); },
       LogPriority::error, "not started, the settings file cannot be used: /etc/svmenu.conf: writable by group or others"},
  };
  for (const Case& c : cases) {
    // Every case runs through the same lines below, so the trace is what tells which of them
    // failed.
    SCOPED_TRACE(c.text);
    // A new recorder for each case: the check for one message then proves that the event wrote one
    // line, neither none nor two. It is declared before the log, and so is destroyed after it.
    RecordingSystemLog recorded;
    // The facts left out of this initializer give the menu's wording: the start lines say "on
    // /dev/pts/3" and not "from --job".
    JobLog log(recorded, {"operator", "/dev/pts/3", false});
    c.event(log);
    // ASSERT and not EXPECT, because the next lines read messages[0], which an empty recorder does
    // not have. A failure here leaves the whole test, so the cases after it do not run.
    ASSERT_EQ(recorded.messages.size(), 1u);
    EXPECT_EQ(priorityName(recorded.messages[0].priority), priorityName(c.priority));
    EXPECT_EQ(recorded.messages[0].text, c.text);
  }
}

// A job that --job started says so on every line of it: where the menu's
// start names its terminal, and after the job's name on every other line,
// its refusals included. The menu's lines stay as they are.
TEST(JobLog, AJobFromTheJobOptionSaysWhereItCameFromOnEveryLine) {
  const LoggedJob daily{2, "DAILY backup"};
  const std::string dir = "/srv/dos/c/SAVANTOR";
  // Builds the ten lines expected of one session, in the order in which the loop below logs them.
  // `started` is who and where on the start line, `job` the prefix of the other nine, `asked` who
  // was asked to end, and `asLogin` what follows the directory on the start line alone. Adding,
  // dropping or moving an event in the loop needs the same change here.
  const auto lines = [&](const std::string& started, const std::string& job, const std::string& asked,
                         const std::string& asLogin = "") {
    return std::vector<LoggedMessage>{
        {LogPriority::info, "job 2 (DAILY backup) started by " + started + " in " + dir + asLogin},
        {LogPriority::warning, job + ": " + asked + " was asked to end; the tool was not started"},
        {LogPriority::warning, job + ": not started, another job is running in " + dir + " (held by pid 77)"},
        {LogPriority::info, job + ": waiting up to 60 s for the job running in " + dir},
        {LogPriority::warning,
         job + ": waited 1 min 0 s for the job running in " + dir + "; that job still runs, so this one was not started"},
        {LogPriority::warning, job + ": not started, this account can change the tool's files in " + dir + " (" + dir +
                                   "/BACKUP)"},
        {LogPriority::warning, job + ": not started, another account could change the tool's files in " + dir + " (" +
                                   dir + "/BACKUP: writable by group)"},
        {LogPriority::warning, job + ": the setup copy COPY DAILY.SV STARTUP.SV ended with status 1: DAILY.SV is not in " +
                                   dir + "; the tool was not started"},
        {LogPriority::warning, job + ": BACKUP ended with status 4 after 2 s"},
        {LogPriority::warning, job + ": BACKUP could not be run (status 126)"}};
  };
  // The session's members are the user, the terminal, whether it is a login, where the job came
  // from, and whether argv marked the login. With jobOption the terminal is not named, be it empty
  // or "/dev/pts/3". The last two cases differ in the argv mark alone, and so in nothing but the
  // end of the start line.
  const struct {
    SessionFacts session;
    std::vector<LoggedMessage> messages;
  } cases[] = {
      {{"operator", "/dev/pts/3", false, JobOrigin::menu},
       lines("operator on /dev/pts/3", "job 2 (DAILY backup)", "the menu")},
      {{"root", "", false, JobOrigin::jobOption},
       lines("root from --job", "job 2 (DAILY backup) from --job", "svmenu --job")},
      // Run by hand on a terminal: still from --job.
      {{"operator", "/dev/pts/3", false, JobOrigin::jobOption},
       lines("operator from --job", "job 2 (DAILY backup) from --job", "svmenu --job")},
      // At the account's login: marked so by argv, or by its login shell alone
      // (runuser -u operator -- svmenu --job, a timer's User=).
      {{"operator", "", true, JobOrigin::jobOption, true},
       lines("operator from --job", "job 2 (DAILY backup) from --job", "svmenu --job", ", as the account's login")},
      {{"operator", "", true, JobOrigin::jobOption, false},
       lines("operator from --job", "job 2 (DAILY backup) from --job", "svmenu --job",
             ", as the account's login (its login shell; argv did not mark it one)")},
  };
  for (const auto& c : cases) {
    // The start line differs from case to case, so it serves as the name of the case.
    SCOPED_TRACE(c.messages.front().text);
    RecordingSystemLog recorded;
    JobLog log(recorded, c.session);
    // From here the calls must keep the order of the list that `lines` builds, since the two are
    // compared place by place.
    log.jobStarted(daily, dir);
    log.endAskedBeforeTool(daily);
    // With a holder the line ends in "(held by pid 77)". The wait that begins next is given none,
    // and its line has no such ending.
    log.lockTaken(daily, dir, LockHolder{77});
    log.lockWaitBegan(daily, dir, std::chrono::seconds(60));
    // The same minute is written in two ways: the limit above as plain seconds, "up to 60 s", and
    // the time waited through hours, minutes and seconds, "1 min 0 s".
    log.lockWaitEnded(daily, dir, 60s, LockWaitEnd::stillTaken);
    log.unsafeToolFileRefused(daily, dir, {UnsafeToolFile::Changer::thisAccount, dir + "/BACKUP"});
    log.unsafeToolFileRefused(daily, dir,
                              {UnsafeToolFile::Changer::anotherAccount, dir + "/BACKUP", "writable by group"});
    log.setupCopyFailed(daily, {"COPY DAILY.SV STARTUP.SV", 1, "DAILY.SV", "STARTUP.SV", dir,
                                SetupCopyFinding{SetupCopyFinding::Kind::sourceMissing, {}}});
    log.toolEnded(daily, "BACKUP", 4, 2s);
    // The second toolEnded takes the other wording: status 126 gives "could not be run", so both
    // forms are checked for the "from --job" prefix.
    log.toolEnded(daily, "BACKUP", 126, 0s);
    // Comparing the whole vectors checks the number of lines, their order, their priorities and
    // their texts at once.
    EXPECT_EQ(recorded.messages, c.messages);
  }
}

// Covers the three endings of the menu's start line: a login that argv marked, a login known by
// the login shell alone, and no login. Where the argv fact is left out, the wording is that of a
// marked login. An empty user becomes "an unknown user" and an empty terminal "on no terminal",
// while "uid 1234" and "the console" go in as they were given.
TEST(JobLog, TheMenusStartSaysWhoWhereAndWhetherItIsALogin) {
  const struct {
    SessionFacts session;
    const char* text;
  } cases[] = {
      {{"operator", "/dev/pts/3", true}, "menu started by operator on /dev/pts/3, as the account's login"},
      // su operator, without a dash: the account's login shell alone says so.
      {{"operator", "/dev/pts/3", true, JobOrigin::menu, false},
       "menu started by operator on /dev/pts/3, as the account's login (its login shell; argv did not mark it one)"},
      {{"operator", "/dev/pts/3", false}, "menu started by operator on /dev/pts/3, not as a login"},
      {{"uid 1234", "", false}, "menu started by uid 1234 on no terminal, not as a login"},
      {{"", "the console", false}, "menu started by an unknown user on the console, not as a login"},
  };
  for (const auto& c : cases) {
    RecordingSystemLog recorded;
    JobLog log(recorded, c.session);
    log.menuStarted();
    ASSERT_EQ(recorded.messages.size(), 1u);
    // The parentheses around LoggedMessage are needed: the preprocessor does not treat braces as
    // grouping, and would take the comma inside them as the start of another macro argument.
    EXPECT_EQ(recorded.messages[0], (LoggedMessage{LogPriority::info, c.text}));
  }
}

// A name from the file system cannot forge a line, nor a sequence for the
// viewer's terminal: each control character is written as \xNN.
TEST(JobLog, ControlCharactersInNamesAndPathsAreEscaped) {
  const struct {
    const char* raw;
    const char* escaped;
  } cases[] = {
      {"/srv/dos/c/SAVANTOR", "/srv/dos/c/SAVANTOR"},
      {"/srv/a\nJan  1 00:00:00 host svmenu[1]: forged", "/srv/a\\x0aJan  1 00:00:00 host svmenu[1]: forged"},
      {"/srv/\x1b[2J", "/srv/\\x1b[2J"},
      {"tab\there\rcr", "tab\\x09here\\x0dcr"},
      {"\x7f\x01\x1f", "\\x7f\\x01\\x1f"},
      {"C:\\SAVANTOR", "C:\\SAVANTOR"},
      {"caf\xc3\xa9", "caf\xc3\xa9"},
      // C1 controls, raw and in UTF-8: CSI clears a viewer's screen as ESC [ does.
      {"/srv/\x9b" "2J", "/srv/\\x9b2J"},
      {"/srv/\xc2\x9b" "2J", "/srv/\\u{009b}2J"},
      {"\xc2\x80\xc2\x9f\xc2\xa0", "\\u{0080}\\u{009f}\xc2\xa0"},
      // Bidirectional overrides and isolates, and the text around them.
      {"evil\xe2\x80\xaetxt.SV", "evil\\u{202e}txt.SV"},
      {"\xe2\x80\xaa\xe2\x80\xad\xe2\x81\xa6\xe2\x81\xa9", "\\u{202a}\\u{202d}\\u{2066}\\u{2069}"},
      // The marks that set the direction (LRM, RLM, ALM), the line and
      // paragraph separators, the byte order mark; their neighbours stay.
      {"a\xe2\x80\x8e" "b\xe2\x80\x8f" "c\xd8\x9c" "d", "a\\u{200e}b\\u{200f}c\\u{061c}d"},
      {"line\xe2\x80\xa8" "forged\xe2\x80\xa9" "x", "line\\u{2028}forged\\u{2029}x"},
      {"\xef\xbb\xbf" "BACKUP", "\\u{feff}BACKUP"},
      {"\xe2\x80\x8d\xe2\x80\x90\xef\xbb\xbe", "\xe2\x80\x8d\xe2\x80\x90\xef\xbb\xbe"},
      // Bytes that are not UTF-8: Latin-1, a stray continuation, an overlong
      // form, a surrogate, past U+10FFFF, a sequence cut short.
      {"caf\xe9", "caf\\xe9"},
      {"\x80", "\\x80"},
      {"\xc0\xaf", "\\xc0\\xaf"},
      {"\xed\xa0\x80", "\\xed\\xa0\\x80"},
      {"\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
      {"end\xe2\x80", "end\\xe2\\x80"},
      {"\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"},
  };
  for (const auto& c : cases) {
    // The trace uses the escaped form, since the raw one would send its control characters to
    // whoever reads the test's output.
    SCOPED_TRACE(c.escaped);
    EXPECT_EQ(escapeControls(c.raw), c.escaped);
  }
  // Kept out of the table because its strings are C strings, which end at the first zero byte. The
  // explicit length of 3 carries the zero and the b after it into the string.
  EXPECT_EQ(escapeControls(std::string("a\0b", 3)), "a\\x00b");

  // Through each message that carries a host's text.
  RecordingSystemLog recorded;
  // The user and the terminal carry control characters too. They come from the session and not
  // from a call's arguments, so they show up in the start lines and in the refused logins.
  JobLog log(recorded, {"op\x1b]0;x\x07", "/dev/pts/\n3", false});
  const LoggedJob job{1, "FULL backup"};
  log.jobStarted(job, "/srv/\nSAV");
  log.lockTaken(job, "/srv/\nSAV");
  // The literal is split before BACKUP because B is a hex digit and would otherwise become part of
  // \x1b.
  log.unsafeToolFileRefused(job, "/srv/\nSAV", {UnsafeToolFile::Changer::thisAccount, "/srv/\nSAV/\x1b" "BACKUP"});
  log.unsafeToolFileRefused(job, "/srv/\nSAV",
                            {UnsafeToolFile::Changer::anotherAccount, "/srv/\nSAV/\x9b" "BACKUP",
                             "owned by another account"});
  log.setupCopyFailed(job, {"COPY FULL.SV STARTUP.SV", 1, "FULL.SV", "STARTUP.SV", "/srv/\nSAV",
                            SetupCopyFinding{SetupCopyFinding::Kind::targetCannotBeMade, "no\x1b[2J"}});
  log.lockWaitBegan(job, "/srv/\nSAV", std::nullopt);
  // The escape character inside the fault is replaced, but the quotation marks around it stay as
  // they are: quotes are not escaped in the log.
  log.settingsRefused("/etc/svmenu.conf: line 2: malformed line \"\x1b[31m\"");
  log.menuStarted();
  log.loginRefusedCommand("printf '\x1b]0;x\x07'\nforged");
  log.loginRefusedTerminalType("x\x1b[2J");
  // One entry for each call above, in the same order. A line end in a name shows up as the four
  // characters \x0a, so each event still makes a single line.
  const std::vector<LoggedMessage> expected{
      {LogPriority::info, "job 1 (FULL backup) started by op\\x1b]0;x\\x07 on /dev/pts/\\x0a3 in /srv/\\x0aSAV"},
      {LogPriority::warning, "job 1 (FULL backup): not started, another job is running in /srv/\\x0aSAV"},
      {LogPriority::warning,
       "job 1 (FULL backup): not started, this account can change the tool's files in /srv/\\x0aSAV "
       "(/srv/\\x0aSAV/\\x1b" "BACKUP)"},
      {LogPriority::warning,
       "job 1 (FULL backup): not started, another account could change the tool's files in /srv/\\x0aSAV "
       "(/srv/\\x0aSAV/\\x9b" "BACKUP: owned by another account)"},
      {LogPriority::warning,
       "job 1 (FULL backup): the setup copy COPY FULL.SV STARTUP.SV ended with status 1: STARTUP.SV cannot be made "
       "in /srv/\\x0aSAV (no\\x1b[2J); the tool was not started"},
      {LogPriority::info, "job 1 (FULL backup): waiting with no time limit for the job running in /srv/\\x0aSAV"},
      {LogPriority::error,
       "not started, the settings file cannot be used: /etc/svmenu.conf: line 2: malformed line \"\\x1b[31m\""},
      {LogPriority::info, "menu started by op\\x1b]0;x\\x07 on /dev/pts/\\x0a3, not as a login"},
      {LogPriority::warning,
       "login of op\\x1b]0;x\\x07 on /dev/pts/\\x0a3 refused: asked to run the command "
       "\"printf '\\x1b]0;x\\x07'\\x0a" "forged\", and it runs no commands"},
      {LogPriority::warning,
       "login of op\\x1b]0;x\\x07 on /dev/pts/\\x0a3 refused: the terminal type \"x\\x1b[2J\" cannot move "
       "the cursor"},
  };
  EXPECT_EQ(recorded.messages, expected);
}

// In the log a backslash is an escape of its own, so that a name cannot
// hold what reads as one: a typed "\x0a" is not an escaped line end. On
// the terminal a backslash stays (C:\SAVANTOR above).
TEST(JobLog, TheLogEscapesTheBackslashToo) {
  const struct {
    const char* raw;
    const char* escaped;
  } cases[] = {
      {"C:\\SAVANTOR", "C:\\\\SAVANTOR"},
      {"/srv/a\\x0aJan  1 forged", "/srv/a\\\\x0aJan  1 forged"},
      {"/srv/a\nb", "/srv/a\\x0ab"},
      {"\\\\\x1b", "\\\\\\\\\\x1b"},
      {"\xe2\x80\x8f\\", "\\u{200f}\\\\"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.escaped);
    EXPECT_EQ(escapeForLog(c.raw), c.escaped);
  }
  RecordingSystemLog recorded;
  JobLog log(recorded, {"op", "/dev/pts/3", false});
  // This directory holds a real backslash and the letters x0a, not a line end. It comes out with
  // two backslashes where a line end would have one, so a reader can tell them apart.
  log.jobStarted({1, "FULL backup"}, "/srv/a\\x0aforged");
  log.fatalError("Path not found", "C:\\SAVANTOR is /srv/c/SAVANTOR");
  EXPECT_EQ(recorded.messages,
            (std::vector<LoggedMessage>{
                {LogPriority::info, "job 1 (FULL backup) started by op on /dev/pts/3 in /srv/a\\\\x0aforged"},
                {LogPriority::error, "fatal error: Path not found; C:\\\\SAVANTOR is /srv/c/SAVANTOR"}}));
}

// A line longer than 1,024 bytes is cut to them, at a character and never
// in the middle of an escape, and says that it was cut and how long it was.
TEST(JobLog, ALongLineIsCutAtALimitWithAMark) {
  // The limit itself is allowed: a line of exactly logLineLimit bytes comes back unchanged and
  // without a mark.
  const std::string fits(logLineLimit, 'a');
  EXPECT_EQ(cutLogLine(fits), fits);
  // The mark counts towards the limit. It is 25 bytes long, so of a line of 1025 bytes at most
  // 1024 - 25 = 999 bytes can stay.
  const std::string mark = " [cut: 1025 bytes in all]";
  const std::size_t room = logLineLimit - mark.size();
  // Each tail is 28 bytes long and meets the cut after its second byte. What fits into those two
  // bytes stays, and a character or an escape that would be split is dropped whole: \x1b needs
  // four bytes, so nothing of it is kept, while a doubled backslash needs two and stays.
  const struct {
    const char* name;
    std::string tail;  // after room - 2 bytes of 'a', to 1025 bytes in all
    std::string kept;  // of the tail
  } cases[] = {
      {"plain", std::string(28, 'b'), "bb"},
      {"an escape across the cut", "\\x1b" + std::string(24, 'b'), ""},
      {"an escape just past the cut", "b\\x1b" + std::string(23, 'b'), "b"},
      {"a backslash escape that ends at the cut", "\\\\" + std::string(26, 'b'), "\\\\"},
      {"a code point escape across the cut", "\\u{202e}" + std::string(20, 'b'), ""},
      {"a character across the cut", "b\xe2\x95\x94" + std::string(24, 'b'), "b"},
      {"a character that ends at the cut", "\xc3\xa9" + std::string(26, 'b'), "\xc3\xa9"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // 997 bytes of 'a' leave two of the 999 for the tail, and 997 + 28 makes the 1025 that the
    // mark names.
    const std::string line = std::string(room - 2, 'a') + c.tail;
    // Guards the table: a tail of another length would make the number in the mark wrong, and move
    // the cut away from the place that the case is about.
    ASSERT_EQ(line.size(), 1025u);
    const std::string cut = cutLogLine(line);
    EXPECT_EQ(cut, std::string(room - 2, 'a') + c.kept + mark);
    // At most, and not equal: when a unit is dropped whole the line ends up shorter. The escape
    // across the cut gives 997 + 0 + 25 = 1022 bytes, the plain tail 997 + 2 + 25 = 1024.
    EXPECT_LE(cut.size(), logLineLimit);
  }

  // A 120 kB path through a message: the line's start, then the mark.
  RecordingSystemLog recorded;
  JobLog log(recorded, {"op", "/dev/pts/3", false});
  const std::string directory = "/srv/" + std::string(120'000, 'd');
  log.lockTaken({1, "FULL backup"}, directory);
  ASSERT_EQ(recorded.messages.size(), 1u);
  // A reference into the recorder's list, good for as long as nothing more is logged to it.
  const std::string& text = recorded.messages[0].text;
  const std::string whole = "job 1 (FULL backup): not started, another job is running in " + directory;
  // The length named is that of the whole message and not of the directory: 60 bytes of text and
  // 120,005 of path make 120065. Its six digits make this mark two bytes longer than the one
  // above, 27 in all, which leaves 997 for the text.
  const std::string ending = " [cut: " + std::to_string(whole.size()) + " bytes in all]";
  // Exactly the limit this time: around the cut there are plain letters alone, so no byte has to
  // be given up to keep a character or an escape whole.
  EXPECT_EQ(text.size(), logLineLimit);
  EXPECT_TRUE(text.ends_with(ending)) << text.substr(text.size() - 40);
  EXPECT_EQ(text.substr(0, logLineLimit - ending.size()), whole.substr(0, logLineLimit - ending.size()));
}

// Fractions are dropped and not rounded, so 59.999 s stays "59 s" and does not become a minute.
// Once a larger unit appears the smaller ones are written even when they are 0, as in "1 h 0 min 0
// s". Hours are the largest unit, so 30 h is not turned into days. A negative duration gives "0
// s".
TEST(JobLog, DurationsInWholeSecondsMinutesAndHours) {
  const struct {
    // The literals of the table convert to the clock's own duration by themselves, so the cases
    // can mix milliseconds, minutes and hours: 2h + 5min + 7s is 7507 s, which comes apart again
    // into 2 h, 5 min and 7 s.
    std::chrono::steady_clock::duration took;
    const char* text;
  } cases[] = {
      {0s, "0 s"},
      {999ms, "0 s"},
      {2s, "2 s"},
      {59s + 999ms, "59 s"},
      {60s, "1 min 0 s"},
      {12min + 3s, "12 min 3 s"},
      {59min + 59s, "59 min 59 s"},
      {1h, "1 h 0 min 0 s"},
      {2h + 5min + 7s, "2 h 5 min 7 s"},
      {30h, "30 h 0 min 0 s"},
      {-1s, "0 s"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(durationText(c.took), c.text);
  }
}

}  // namespace
}  // namespace svmenu
