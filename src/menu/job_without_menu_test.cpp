/*
 * Runs runJobFromCommandLine on a scripted host with a recording log, and compares the exit
 * status, the lines for standard error, the host's calls in their order and the logged messages
 * with what each case expects. A case sets the answers of a fresh ScriptedHost and hands it to
 * runJob, which collects the status, lines and log, while the host collects its own events. No
 * command, lock or signal is real: a termination is a ProgramEnd thrown by the host, and a
 * command's end is a number from a map.
 */
#include "menu/job_without_menu.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "base/fatal_error.h"
#include "base/program_end.h"
#include "support/recording_system_log.h"

namespace svmenu {
namespace {

using testing::LoggedMessage;
using testing::RecordingSystemLog;

// The host's path of the current directory, as the log messages name it; the lines about a taken
// lock on standard error say C:\SAVANTOR instead.
constexpr std::string_view directory = "/srv/dos/c/SAVANTOR";

// A host whose every answer the test sets, and that notes each call in
// `events`, the lock's release among them.
class ScriptedHost final : public DosHost {
public:
  // Stands for the held lock. Its destructor writes "unlock", so the place of that word in the
  // events shows when the job let the lock go. It refers to the host's own vector, so the host has
  // to outlive it.
  struct Hold final : LockHold {
    explicit Hold(std::vector<std::string>& events) : events_(events) {}
    ~Hold() override { events_.push_back("unlock"); }
    std::vector<std::string>& events_;
  };

  void changeDirectory(std::string_view dosPath) override {
    events.push_back("cd " + std::string(dosPath));
    // Thrown after the call is noted, so a missing directory leaves exactly one event, the "cd",
    // and no "lock".
    if (missingDirectory) throw FatalError(ErrorMessage::pathNotFound, Place::changeDirectory);
  }
  std::string currentDirectoryPath() override { return std::string(directory); }
  DirectoryLock lockCurrentDirectory() override {
    events.push_back("lock");
    // The answer to the first try; what a wait brings is set apart from it, in takenAfterWait.
    return lock(lockTaken);
  }
  DirectoryLock waitForCurrentDirectoryLock(std::optional<std::chrono::seconds> atMost) override {
    // A limit of one second is noted as "wait 1 s", no limit as plain "wait", so the events prove
    // which limit reached the host.
    events.push_back(atMost ? "wait " + std::to_string(atMost->count()) + " s" : "wait");
    // Carries no command status, since no command ran: 128 + 15 is 143, the exit status for
    // SIGTERM.
    if (endDuringWait) throw ProgramEnd{128 + 15};
    // With takenAfterWait left false the wait ends with the lock held, even though lockTaken is
    // still true.
    return lock(takenAfterWait);
  }
  // Adds no event; whether the holder was asked for shows in the log text, as "(held by pid 9)".
  std::optional<LockHolder> currentDirectoryLockHolder() override { return holder; }
  std::optional<SetupCopyFinding> setupCopyFinding(std::string_view source, std::string_view target) override {
    events.push_back("look at " + std::string(source) + " and " + std::string(target));
    return finding;
  }
  // Gives the same answer for each tool command and adds no event, so the expected lists do not
  // show when the check was made.
  std::optional<UnsafeToolFile> unsafeToolFile(std::string_view) override { return changeable; }
  int runCommand(Console&, std::string_view command) override {
    events.push_back("run " + std::string(command));
    const auto status = statuses.find(std::string(command));
    const int code = status == statuses.end() ? 0 : status->second;
    // The command counts as finished by now: it is noted, and its own status travels with the 143.
    // For BACKUP with status 3 the run therefore ends with 143 while the log says "ended with
    // status 3".
    if (endAfter == command) throw ProgramEnd{128 + 15, code};
    return code;
  }

  bool missingDirectory = false;
  bool lockTaken = false;
  bool takenAfterWait = false;
  bool endDuringWait = false;
  std::optional<UnsafeToolFile> changeable;
  std::optional<LockHolder> holder;
  std::optional<SetupCopyFinding> finding;
  std::map<std::string, int> statuses;  // by command; 0 when not named
  std::string endAfter;                 // the command after which a SIGTERM ends the run
  std::vector<std::string> events;

private:
  DirectoryLock lock(bool taken) {
    // A taken lock comes without a Hold, which is why no "unlock" appears in the cases that do not
    // get it.
    if (taken) return {DirectoryLock::Outcome::takenByAnother, nullptr};
    return {DirectoryLock::Outcome::held, std::make_unique<Hold>(events)};
  }
};

struct JobRun {
  int status;
  std::vector<std::string> lines;
  std::vector<LoggedMessage> log;
};

// Runs one job to its end. When this returns the job's steps are over and the lock is released, so
// the host's events are complete.
JobRun runJob(ScriptedHost& host, std::int16_t choice, std::optional<LockWait> wait = std::nullopt) {
  RecordingSystemLog recorded;
  // The account and the origin come back in the expected texts: "started by backup from --job".
  JobLog log(recorded, {"backup", "", false, JobOrigin::jobOption});
  JobRun run{};
  run.status = runJobFromCommandLine(host, JobRequest{choice, wait}, log,
                                 [&](const std::string& line) { run.lines.push_back(line); });
  run.log = recorded.messages;
  // The time a tool takes, or a wait, is the machine's; only its form is
  // looked at.
  static const std::regex duration("(after|waited) ([0-9]+ h )?([0-9]+ min )?[0-9]+ s");
  // "after 0 s" becomes "after T", and "waited 2 min 5 s" becomes "waited T". A duration in some
  // other form stays as it is and fails the comparison. "waiting up to 1 s" is not touched, as
  // that limit is the case's own and has to match exactly.
  for (LoggedMessage& message : run.log) message.text = std::regex_replace(message.text, duration, "$1 T");
  return run;
}

// The start message of job 2, which both tables of cases run. The wait test also uses it as the
// mark where the messages before the start end.
const std::string started = "job 2 (DAILY backup) started by backup from --job in " + std::string(directory);

// Each way a job of --job ends: its status, its lines on standard error, the
// commands it ran with the lock held around them, and the job log.
TEST(JobWithoutMenu, EachEndHasItsStatusItsLineAndItsLogMessages) {
  struct Case {
    const char* name;
    // Changes the host's answers before the run; what it leaves alone keeps the default: directory
    // there, lock free, files accepted, each command ending with 0.
    std::function<void(ScriptedHost&)> setUp;
    int status;
    std::vector<std::string> lines;
    std::vector<std::string> events;
    std::vector<LoggedMessage> log;
  };
  // The events of each case whose tool ran, whatever its status. "unlock" after "run BACKUP" shows
  // that the lock is held until the tool has ended.
  const std::vector<std::string> wholeJob{"cd C:\\SAVANTOR", "lock", "run COPY DAILY.SV STARTUP.SV", "run BACKUP",
                                          "unlock"};
  // A tool that ends with 4 passes its status on and gets a warning in the log, but no line on
  // standard error. A failed copy gets a line, and its status becomes the exit status: 1 says the
  // setup file could not be put in place, while 130, which is 128 + 2 for SIGINT, says the job was
  // stopped. A refused job has "unlock" but no "run", as the check comes after the lock and before
  // the commands.
  const Case cases[] = {
      {"the tool ends with 0", [](ScriptedHost&) {}, 0, {}, wholeJob,
       {{LogPriority::info, started}, {LogPriority::info, "job 2 (DAILY backup) from --job: BACKUP ended with status 0 after T"}}},
      {"the tool ends with 4", [](ScriptedHost& h) { h.statuses["BACKUP"] = 4; }, 4, {}, wholeJob,
       {{LogPriority::info, started},
        {LogPriority::warning, "job 2 (DAILY backup) from --job: BACKUP ended with status 4 after T"}}},
      {"the setup copy fails", [](ScriptedHost& h) { h.statuses["COPY DAILY.SV STARTUP.SV"] = 1; }, 1,
       {"svmenu: The tool was not started: its setup file could not be put in place."},
       {"cd C:\\SAVANTOR", "lock", "run COPY DAILY.SV STARTUP.SV", "look at DAILY.SV and STARTUP.SV", "unlock"},
       {{LogPriority::info, started},
        {LogPriority::warning, "job 2 (DAILY backup) from --job: the setup copy COPY DAILY.SV STARTUP.SV ended with "
                               "status 1; the tool was not started"}}},
      {"the setup copy fails, and the host finds why",
       [](ScriptedHost& h) {
         // The host is asked for its finding only after a copy that failed, so the status has to
         // be set along with it. The reason then shows in the log alone; the line on standard
         // error is the same as without it.
         h.statuses["COPY DAILY.SV STARTUP.SV"] = 1;
         h.finding = SetupCopyFinding{SetupCopyFinding::Kind::targetUnwritable, "Permission denied"};
       },
       1, {"svmenu: The tool was not started: its setup file could not be put in place."},
       {"cd C:\\SAVANTOR", "lock", "run COPY DAILY.SV STARTUP.SV", "look at DAILY.SV and STARTUP.SV", "unlock"},
       {{LogPriority::info, started},
        {LogPriority::warning, "job 2 (DAILY backup) from --job: the setup copy COPY DAILY.SV STARTUP.SV ended with "
                               "status 1: STARTUP.SV cannot be written (Permission denied); the tool was not started"}}},
      {"the setup copy is stopped by Ctrl+C", [](ScriptedHost& h) { h.statuses["COPY DAILY.SV STARTUP.SV"] = 130; },
       130, {"svmenu: The job was stopped before the tool started."},
       {"cd C:\\SAVANTOR", "lock", "run COPY DAILY.SV STARTUP.SV", "look at DAILY.SV and STARTUP.SV", "unlock"},
       {{LogPriority::info, started},
        {LogPriority::warning, "job 2 (DAILY backup) from --job: the setup copy COPY DAILY.SV STARTUP.SV ended with "
                               "status 130; the tool was not started"}}},
      {"another job holds the lock", [](ScriptedHost& h) { h.lockTaken = true; }, 75,
       {"svmenu: Another job is running in C:\\SAVANTOR; this one was not started."}, {"cd C:\\SAVANTOR", "lock"},
       {{LogPriority::warning, "job 2 (DAILY backup) from --job: not started, another job is running in " +
                                   std::string(directory)}}},
      {"another job holds the lock, and the host says whose",
       [](ScriptedHost& h) {
         // The holder's pid goes to the log and not to standard error, where the line is the same
         // as in the case before.
         h.lockTaken = true;
         h.holder = LockHolder{4242};
       },
       75, {"svmenu: Another job is running in C:\\SAVANTOR; this one was not started."}, {"cd C:\\SAVANTOR", "lock"},
       {{LogPriority::warning, "job 2 (DAILY backup) from --job: not started, another job is running in " +
                                   std::string(directory) + " (held by pid 4242)"}}},
      {"the check refuses the job",
       [](ScriptedHost& h) {
         // The path holds a real escape character, the start of a terminal's clear-screen
         // sequence. Both the line and the log must show it as the four characters \x1b. In the
         // literal the hex escape ends at the bracket, which is no hex digit.
         h.changeable = UnsafeToolFile{UnsafeToolFile::Changer::thisAccount, std::string(directory) + "/BACKUP\x1b[2J"};
       },
       1,
       {"svmenu: The job was not started: this account can change " + std::string(directory) + "/BACKUP\\x1b[2J."},
       {"cd C:\\SAVANTOR", "lock", "unlock"},
       {{LogPriority::warning, "job 2 (DAILY backup) from --job: not started, this account can change the tool's files in " +
                                   std::string(directory) + " (" + std::string(directory) + "/BACKUP\\x1b[2J)"}}},
      {"root's check refuses the job",
       [](ScriptedHost& h) {
         // With another account as the changer the reason is told as well: in parentheses after
         // the path on standard error, after a colon in the log.
         h.changeable = UnsafeToolFile{UnsafeToolFile::Changer::anotherAccount, std::string(directory) + "/BACKUP",
                                       "owned by another account"};
       },
       1,
       {"svmenu: The job was not started: another account could change " + std::string(directory) +
        "/BACKUP (owned by another account)."},
       {"cd C:\\SAVANTOR", "lock", "unlock"},
       {{LogPriority::warning, "job 2 (DAILY backup) from --job: not started, another account could change the tool's files in " +
                                   std::string(directory) + " (" + std::string(directory) +
                                   "/BACKUP: owned by another account)"}}},
      {"no tool directory", [](ScriptedHost& h) { h.missingDirectory = true; }, 1,
       {"svmenu: Path not found in module SVMENU   at address 0C04:0001"}, {"cd C:\\SAVANTOR"},
       {{LogPriority::error, "fatal error: Path not found in module SVMENU   at address 0C04:0001"}}},
      {"a SIGTERM during the setup copy", [](ScriptedHost& h) { h.endAfter = "COPY DAILY.SV STARTUP.SV"; }, 143,
       {"svmenu: The job was stopped before the tool started."},
       {"cd C:\\SAVANTOR", "lock", "run COPY DAILY.SV STARTUP.SV", "unlock"},
       {{LogPriority::info, started},
        {LogPriority::warning, "job 2 (DAILY backup) from --job: svmenu --job was asked to end; the tool was not started"}}},
      {"a SIGTERM during the tool", [](ScriptedHost& h) { h.endAfter = "BACKUP"; h.statuses["BACKUP"] = 3; }, 143,
       {}, wholeJob,
       {{LogPriority::info, started},
        {LogPriority::warning, "job 2 (DAILY backup) from --job: BACKUP ended with status 3 after T"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new host for each case, so that neither answers nor events carry over to the next.
    ScriptedHost host;
    c.setUp(host);
    const JobRun run = runJob(host, 2);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.lines, c.lines);
    // The order counts as well as the content: "look at" has to come before "unlock", so the two
    // files are examined while the lock is still held.
    EXPECT_EQ(host.events, c.events);
    EXPECT_EQ(run.log, c.log);
  }
}

// Each job of the table runs its own copy and tool.
TEST(JobWithoutMenu, EachJobRunsItsOwnCommands) {
  // Jobs 1 to 3 share the tool BACKUP and differ in the setup file copied over STARTUP.SV; job 4
  // has its own file and the tool RESTORE.
  const std::pair<std::int16_t, std::vector<std::string>> jobs[] = {
      {1, {"run COPY FULL.SV STARTUP.SV", "run BACKUP"}},
      {2, {"run COPY DAILY.SV STARTUP.SV", "run BACKUP"}},
      {3, {"run COPY INCR.SV STARTUP.SV", "run BACKUP"}},
      {4, {"run COPY RESTORE.SV STARTUP.SV", "run RESTORE"}},
  };
  for (const auto& [choice, commands] : jobs) {
    SCOPED_TRACE(choice);
    ScriptedHost host;
    const JobRun run = runJob(host, choice);
    EXPECT_EQ(run.status, 0);
    std::vector<std::string> ran;
    // Keeps the commands alone, without their "run " being cut off; the directory and lock events
    // are the previous test's matter.
    for (const std::string& event : host.events)
      if (event.starts_with("run ")) ran.push_back(event);
    EXPECT_EQ(ran, commands);
  }
}

// With --wait, a lock that another job holds is waited for (once, and said
// so), for as long as asked; a lock still taken then ends with 75, one that
// came runs the job, and a termination during the wait runs nothing.
TEST(JobWithoutMenu, WaitForTheLockOnlyWhenAskedAndAsLongAsAsked) {
  const std::string waiting = "svmenu: Another job is running in C:\\SAVANTOR; waiting for it to end.";
  const std::string refused = "svmenu: Another job is running in C:\\SAVANTOR; this one was not started.";
  const std::string stopped = "svmenu: The job was stopped before the tool started.";
  struct Case {
    const char* name;
    // Whether the first try finds the lock taken; takenAfterWait is what the wait then finds, and
    // plays no part when there is no wait.
    bool taken;
    // Three meanings: nullopt is no --wait, LockWait{} waits without limit, and LockWait with
    // seconds waits that long at most.
    std::optional<LockWait> wait;
    bool takenAfterWait;
    bool endDuringWait;
    int status;
    std::vector<std::string> lines;
    std::vector<std::string> events;
    std::vector<LoggedMessage> log;  // before the job's own start
  };
  const std::string job = "job 2 (DAILY backup) from --job: ";
  const std::string other = " for the job running in " + std::string(directory);
  // The pid is looked up when the wait begins, so it is in this message; the messages about the
  // wait's end do not name it.
  const LoggedMessage waitingForEver{LogPriority::info, job + "waiting with no time limit" + other + " (held by pid 9)"};
  const LoggedMessage waitingOneSecond{LogPriority::info, job + "waiting up to 1 s" + other + " (held by pid 9)"};
  const LoggedMessage waitedAndStarts{LogPriority::info,
                                      job + "waited T" + other + "; that job has ended, and this one starts now"};
  // What follows once the lock is held, whether at the first try or after a wait.
  const std::vector<std::string> commands{"run COPY DAILY.SV STARTUP.SV", "run BACKUP", "unlock"};
  // Takes the first list by value and appends to that copy, so commands can be used again by the
  // next case.
  const auto with = [](std::vector<std::string> first, const std::vector<std::string>& rest) {
    first.insert(first.end(), rest.begin(), rest.end());
    return first;
  };
  // Logged both when no wait was asked for and after a wait in vain, where it follows the message
  // that ends the wait.
  const LoggedMessage notStarted{LogPriority::warning, job + "not started, another job is running in " +
                                                           std::string(directory) + " (held by pid 9)"};
  // A free lock leaves no trace of --wait: no line, no "wait" event, no message. After a wait in
  // vain standard error has two lines, first that the job waits and then that it was not started.
  // A SIGTERM while waiting logs two warnings, the wait's end and the tool not started, and has no
  // "unlock", as the lock was never held.
  const Case cases[] = {
      {"a free lock is not waited for", false, LockWait{}, false, false, 0, {},
       with({"cd C:\\SAVANTOR", "lock"}, commands), {}},
      {"for ever, then free", true, LockWait{}, false, false, 0, {waiting},
       with({"cd C:\\SAVANTOR", "lock", "wait"}, commands), {waitingForEver, waitedAndStarts}},
      {"one second, then free", true, LockWait{std::chrono::seconds(1)}, false, false, 0, {waiting},
       with({"cd C:\\SAVANTOR", "lock", "wait 1 s"}, commands), {waitingOneSecond, waitedAndStarts}},
      {"one second, still taken", true, LockWait{std::chrono::seconds(1)}, true, false, 75, {waiting, refused},
       {"cd C:\\SAVANTOR", "lock", "wait 1 s"},
       {waitingOneSecond,
        {LogPriority::warning, job + "waited T" + other + "; that job still runs, so this one was not started"},
        notStarted}},
      {"no wait asked", true, std::nullopt, false, false, 75, {refused}, {"cd C:\\SAVANTOR", "lock"}, {notStarted}},
      {"a SIGTERM while waiting", true, LockWait{}, false, true, 143, {waiting, stopped},
       {"cd C:\\SAVANTOR", "lock", "wait"},
       {waitingForEver, {LogPriority::warning, job + "waited T" + other + "; asked to end, this one was not started"},
        {LogPriority::warning, job + "svmenu --job was asked to end; the tool was not started"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedHost host;
    host.lockTaken = c.taken;
    host.takenAfterWait = c.takenAfterWait;
    host.endDuringWait = c.endDuringWait;
    // Set in each case, also for the free lock, where the holder is not asked for.
    host.holder = LockHolder{9};
    const JobRun run = runJob(host, 2, c.wait);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.lines, c.lines);
    EXPECT_EQ(host.events, c.events);
    // The wait's lines come before the job's start, or are all there is.
    std::vector<LoggedMessage> before;
    // Stops at the start message when the job ran. When it did not, the loop goes through to the
    // end, so c.log is then the whole log.
    for (const LoggedMessage& message : run.log) {
      if (message.text == started) break;
      before.push_back(message);
    }
    EXPECT_EQ(before, c.log);
  }
}

// A wait that ends with the lock free, when the check then refuses the job:
// the wait's end says the job was not started, and the refusal why.
TEST(JobWithoutMenu, AWaitThatEndsInARefusalSaysSo) {
  ScriptedHost host;
  // takenAfterWait stays false, so the wait succeeds and the steps go on to the check, which
  // refuses. No holder is set, so the messages have no "(held by pid ...)".
  host.lockTaken = true;
  host.changeable = UnsafeToolFile{UnsafeToolFile::Changer::thisAccount, std::string(directory) + "/BACKUP"};
  const JobRun run = runJob(host, 2, LockWait{});
  EXPECT_EQ(run.status, 1);
  const std::string job = "job 2 (DAILY backup) from --job: ";
  // The whole log in its order: the wait begins, it ends without a start, and the refusal names
  // the file. There is no "started" message, as that is logged only after the check has passed.
  const std::vector<LoggedMessage> expected{
      {LogPriority::info, job + "waiting with no time limit for the job running in " + std::string(directory)},
      {LogPriority::warning, job + "waited T for the job running in " + std::string(directory) +
                                 "; that job has ended, but this one was not started"},
      {LogPriority::warning, job + "not started, this account can change the tool's files in " +
                                 std::string(directory) + " (" + std::string(directory) + "/BACKUP)"}};
  EXPECT_EQ(run.log, expected);
}

}  // namespace
}  // namespace svmenu
