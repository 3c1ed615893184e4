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
  const LoggedJob full{1, "FULL backup"};
  const LoggedJob daily{2, "DAILY backup"};
  const LoggedJob incremental{3, "INCREMENTAL backup"};
  const LoggedJob restore{4, "RESTORE"};
  const std::string dir = "/srv/dos/c/SAVANTOR";
  struct Case {
    std::function<void(JobLog&)> event;
    LogPriority priority;
    std::string text;
  };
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
      {[&](JobLog& log) { log.setupCopyFailed(full, 1); }, LogPriority::warning,
       "job 1 (FULL backup): the setup copy ended with status 1; the tool was not started"},
      {[&](JobLog& log) { log.endAskedBeforeTool(daily); }, LogPriority::warning,
       "job 2 (DAILY backup): the menu was asked to end; the tool was not started"},
      {[&](JobLog& log) { log.lockTaken(restore, dir); }, LogPriority::warning,
       "job 4 (RESTORE): not started, another job is running in /srv/dos/c/SAVANTOR"},
      {[&](JobLog& log) { log.unsafeToolFileRefused(full, dir, {UnsafeToolFile::Changer::thisAccount, dir + "/BACKUP"}); }, LogPriority::warning,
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
      {[&](JobLog& log) { log.menuStarted(); }, LogPriority::info,
       "menu started by operator on /dev/pts/3, not as a login"},
      {[&](JobLog& log) { log.menuEnded(0); }, LogPriority::info, "menu ended with status 0"},
      {[&](JobLog& log) { log.menuEnded(143); }, LogPriority::warning, "menu ended with status 143"},
      {[&](JobLog& log) { log.fatalError("Path not found in module SVMENU   at address 0C04:0001"); },
       LogPriority::error, "fatal error: Path not found in module SVMENU   at address 0C04:0001"},
      {[&](JobLog& log) {
         log.fatalError("Path not found in module SVMENU   at address 0C04:0001",
                        "C:\\SAVANTOR is /srv/dos/c/SAVANTOR (drive C: from SVMENU_DRIVE_C in /etc/svmenu.conf line 3): "
                        "No such file or directory");
       },
       LogPriority::error,
       "fatal error: Path not found in module SVMENU   at address 0C04:0001; C:\\SAVANTOR is /srv/dos/c/SAVANTOR "
       "(drive C: from SVMENU_DRIVE_C in /etc/svmenu.conf line 3): No such file or directory"},
      {[&](JobLog& log) { log.settingsRefused("/etc/svmenu.conf: line 3: unknown name 'FOO'"); },
       LogPriority::error,
       "not started, the settings file cannot be used: /etc/svmenu.conf: line 3: unknown name 'FOO'"},
      {[&](JobLog& log) { log.settingsRefused("/etc/svmenu.conf: writable by group or others"); },
       LogPriority::error, "not started, the settings file cannot be used: /etc/svmenu.conf: writable by group or others"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    RecordingSystemLog recorded;
    JobLog log(recorded, {"operator", "/dev/pts/3", false});
    c.event(log);
    ASSERT_EQ(recorded.messages.size(), 1u);
    EXPECT_EQ(priorityName(recorded.messages[0].priority), priorityName(c.priority));
    EXPECT_EQ(recorded.messages[0].text, c.text);
  }
}

// A job that --job started says so where the menu's names its terminal, and
// so does its end before the tool; every other text is the menu's.
TEST(JobLog, AJobFromTheJobOptionSaysWhereItCameFrom) {
  const LoggedJob daily{2, "DAILY backup"};
  const std::string dir = "/srv/dos/c/SAVANTOR";
  const struct {
    SessionFacts session;
    std::vector<LoggedMessage> messages;
  } cases[] = {
      {{"operator", "/dev/pts/3", false, JobOrigin::menu},
       {{LogPriority::info, "job 2 (DAILY backup) started by operator on /dev/pts/3 in " + dir},
        {LogPriority::warning, "job 2 (DAILY backup): the menu was asked to end; the tool was not started"},
        {LogPriority::warning, "job 2 (DAILY backup): not started, another job is running in " + dir},
        {LogPriority::warning, "job 2 (DAILY backup): BACKUP ended with status 4 after 2 s"}}},
      {{"root", "", false, JobOrigin::jobOption},
       {{LogPriority::info, "job 2 (DAILY backup) started by root from --job in " + dir},
        {LogPriority::warning, "job 2 (DAILY backup): svmenu --job was asked to end; the tool was not started"},
        {LogPriority::warning, "job 2 (DAILY backup): not started, another job is running in " + dir},
        {LogPriority::warning, "job 2 (DAILY backup): BACKUP ended with status 4 after 2 s"}}},
      // Run by hand on a terminal: still from --job.
      {{"operator", "/dev/pts/3", false, JobOrigin::jobOption},
       {{LogPriority::info, "job 2 (DAILY backup) started by operator from --job in " + dir},
        {LogPriority::warning, "job 2 (DAILY backup): svmenu --job was asked to end; the tool was not started"},
        {LogPriority::warning, "job 2 (DAILY backup): not started, another job is running in " + dir},
        {LogPriority::warning, "job 2 (DAILY backup): BACKUP ended with status 4 after 2 s"}}},
      // At the account's login: marked so by argv, or by its login shell alone
      // (runuser -u operator -- svmenu --job, a timer's User=).
      {{"operator", "", true, JobOrigin::jobOption, true},
       {{LogPriority::info, "job 2 (DAILY backup) started by operator from --job in " + dir +
                                ", as the account's login"},
        {LogPriority::warning, "job 2 (DAILY backup): svmenu --job was asked to end; the tool was not started"},
        {LogPriority::warning, "job 2 (DAILY backup): not started, another job is running in " + dir},
        {LogPriority::warning, "job 2 (DAILY backup): BACKUP ended with status 4 after 2 s"}}},
      {{"operator", "", true, JobOrigin::jobOption, false},
       {{LogPriority::info, "job 2 (DAILY backup) started by operator from --job in " + dir +
                                ", as the account's login (its login shell; argv did not mark it one)"},
        {LogPriority::warning, "job 2 (DAILY backup): svmenu --job was asked to end; the tool was not started"},
        {LogPriority::warning, "job 2 (DAILY backup): not started, another job is running in " + dir},
        {LogPriority::warning, "job 2 (DAILY backup): BACKUP ended with status 4 after 2 s"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.messages.front().text);
    RecordingSystemLog recorded;
    JobLog log(recorded, c.session);
    log.jobStarted(daily, dir);
    log.endAskedBeforeTool(daily);
    log.lockTaken(daily, dir);
    log.toolEnded(daily, "BACKUP", 4, 2s);
    EXPECT_EQ(recorded.messages, c.messages);
  }
}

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
      // Bidirectional overrides and isolates; the marks and text around them stay.
      {"evil\xe2\x80\xaetxt.SV", "evil\\u{202e}txt.SV"},
      {"\xe2\x80\xaa\xe2\x80\xad\xe2\x81\xa6\xe2\x81\xa9\xe2\x80\x8f", "\\u{202a}\\u{202d}\\u{2066}\\u{2069}\xe2\x80\x8f"},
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
    SCOPED_TRACE(c.escaped);
    EXPECT_EQ(escapeControls(c.raw), c.escaped);
  }
  EXPECT_EQ(escapeControls(std::string("a\0b", 3)), "a\\x00b");

  // Through each message that carries a host's text.
  RecordingSystemLog recorded;
  JobLog log(recorded, {"op\x1b]0;x\x07", "/dev/pts/\n3", false});
  const LoggedJob job{1, "FULL backup"};
  log.jobStarted(job, "/srv/\nSAV");
  log.lockTaken(job, "/srv/\nSAV");
  log.unsafeToolFileRefused(job, "/srv/\nSAV", {UnsafeToolFile::Changer::thisAccount, "/srv/\nSAV/\x1b" "BACKUP"});
  log.unsafeToolFileRefused(job, "/srv/\nSAV",
                            {UnsafeToolFile::Changer::anotherAccount, "/srv/\nSAV/\x9b" "BACKUP",
                             "owned by another account"});
  log.settingsRefused("/etc/svmenu.conf: line 2: malformed line \"\x1b[31m\"");
  log.menuStarted();
  log.loginRefusedCommand("printf '\x1b]0;x\x07'\nforged");
  log.loginRefusedTerminalType("x\x1b[2J");
  const std::vector<LoggedMessage> expected{
      {LogPriority::info, "job 1 (FULL backup) started by op\\x1b]0;x\\x07 on /dev/pts/\\x0a3 in /srv/\\x0aSAV"},
      {LogPriority::warning, "job 1 (FULL backup): not started, another job is running in /srv/\\x0aSAV"},
      {LogPriority::warning,
       "job 1 (FULL backup): not started, this account can change the tool's files in /srv/\\x0aSAV "
       "(/srv/\\x0aSAV/\\x1b" "BACKUP)"},
      {LogPriority::warning,
       "job 1 (FULL backup): not started, another account could change the tool's files in /srv/\\x0aSAV "
       "(/srv/\\x0aSAV/\\x9b" "BACKUP: owned by another account)"},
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

TEST(JobLog, DurationsInWholeSecondsMinutesAndHours) {
  const struct {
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
