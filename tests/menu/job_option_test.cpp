// svmenu --job as a timer or cron starts it: no terminal at all (a session
// of its own, standard input /dev/null, standard output and error to
// files), the real svcmd as the interpreter, and the system logger's socket
// at /dev/log a datagram socket of the test's own, in a private mount
// namespace (support/private_dev.h). Each case: the status, what the tool
// printed on standard output, the line on standard error, STARTUP.SV
// afterwards and the job log's messages. The tests run as root, so root's
// check of the tool's files is the one that applies.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <syslog.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <variant>
#include <vector>

#include "posix/login/command_options.h"
#include "posix/login/start_plan.h"
#include "support/detached_run.h"
#include "support/dev_log_socket.h"
#include "support/drive_with_setups.h"
#include "support/host_fixture.h"
#include "support/private_dev.h"
#include "support/private_etc.h"

namespace svmenu {
namespace {

namespace fs = std::filesystem;
using testing::DetachedRun;
using testing::PrivateEtc;
using testing::Reporter;
using testing::TempDirectory;

#ifdef SVCMD_BINARY

// A drive C whose tool prints the setup it found and where its standard
// input comes from; BACKUP ends with 4 when FAIL4 is in the tool directory.
class JobDrive : public testing::DriveWithSetups {
public:
  JobDrive() {
    testing::writeFile(tools() / "STARTUP.SV", "MODE=BEFORE\n");
    for (const char* command : {"BACKUP", "RESTORE"}) {
      testing::writeExecutable(tools() / command, std::string("#!/bin/sh\necho \"") + command +
                                                      " with $(cat STARTUP.SV), input $(readlink /proc/$$/fd/0)\"\n"
                                                      "[ -e FAIL4 ] && exit 4\nexit 0\n");
    }
  }
  std::string startup() const {
    if (fs::is_directory(tools() / "STARTUP.SV")) return "(a directory)";
    return testing::readFile(tools() / "STARTUP.SV").value_or("(none)");
  }
};

enum class Lock { free, held, releasedWhileWaiting };

struct Case {
  const char* name;
  std::vector<std::string> arguments;  // after the program's name
  int status;
  std::string output;   // the interpreter's and the tool's
  std::string errors;   // standard error, the directory as DIR
  std::string startup;  // STARTUP.SV afterwards
  std::vector<std::string> log;  // "info: ..." or "warning: ...", the directory as DIR
  Lock lock = Lock::free;
  bool failingTool = false;
  bool noSetupFile = false;  // INCR.SV missing
  std::string argv0 = "svmenu";
  bool groupWritableTool = false;  // BACKUP 0775, which root must not run
  bool unrunnableTool = false;     // BACKUP 0644: there, but no program
  bool directoryAsTarget = false;  // STARTUP.SV a directory, which COPY does not replace
};

const std::string copied = "        1 file(s) copied\n";
const std::string input = ", input /dev/null\n";

std::vector<Case> cases() {
  const std::string refused = "svmenu: Another job is running in C:\\SAVANTOR; this one was not started.\n";
  const std::string waiting = "svmenu: Another job is running in C:\\SAVANTOR; waiting for it to end.\n";
  const auto ran = [](const std::string& job, const std::string& tool, int status) {
    return std::vector<std::string>{"info: job " + job + " started by root from --job in DIR",
                                    std::string(status == 0 ? "info" : "warning") + ": job " + job + " from --job: " + tool +
                                        " ended with status " + std::to_string(status) + " after T"};
  };
  const auto withWait = [](const std::string& began, const std::string& ended, std::vector<std::string> job) {
    job.insert(job.begin(), {began, ended});
    return job;
  };
  std::vector<Case> all = {
      {"job 1", {"--job", "1"}, 0, copied + "BACKUP with MODE=FULL" + input, "", "MODE=FULL\n",
       ran("1 (FULL backup)", "BACKUP", 0)},
      {"job 2", {"--job", "2"}, 0, copied + "BACKUP with MODE=DAILY" + input, "", "MODE=DAILY\n",
       ran("2 (DAILY backup)", "BACKUP", 0)},
      {"job 3", {"--job", "3"}, 0, copied + "BACKUP with MODE=INCR" + input, "", "MODE=INCR\n",
       ran("3 (INCREMENTAL backup)", "BACKUP", 0)},
      {"job 4", {"--job", "4"}, 0, copied + "RESTORE with MODE=RESTORE" + input, "", "MODE=RESTORE\n",
       ran("4 (RESTORE)", "RESTORE", 0)},
      {"full", {"--job", "full"}, 0, copied + "BACKUP with MODE=FULL" + input, "", "MODE=FULL\n",
       ran("1 (FULL backup)", "BACKUP", 0)},
      {"Daily", {"--job=Daily"}, 0, copied + "BACKUP with MODE=DAILY" + input, "", "MODE=DAILY\n",
       ran("2 (DAILY backup)", "BACKUP", 0)},
      {"incremental", {"--job", "incremental"}, 0, copied + "BACKUP with MODE=INCR" + input, "", "MODE=INCR\n",
       ran("3 (INCREMENTAL backup)", "BACKUP", 0)},
      {"RESTORE", {"--job", "RESTORE"}, 0, copied + "RESTORE with MODE=RESTORE" + input, "", "MODE=RESTORE\n",
       ran("4 (RESTORE)", "RESTORE", 0)},
      {"a tool that ends with 4", {"--job", "daily"}, 4, copied + "BACKUP with MODE=DAILY" + input, "",
       "MODE=DAILY\n", ran("2 (DAILY backup)", "BACKUP", 4), Lock::free, true},
      {"a failed setup copy",
       {"--job", "incremental"},
       1,
       "File not found - INCR.SV\n        0 file(s) copied\n",
       "svmenu: The tool was not started: its setup file could not be put in place.\n",
       "MODE=BEFORE\n",
       {"info: job 3 (INCREMENTAL backup) started by root from --job in DIR",
        "warning: job 3 (INCREMENTAL backup) from --job: the setup copy COPY INCR.SV STARTUP.SV ended with status 1: "
        "INCR.SV is not in DIR; the tool was not started"},
       Lock::free,
       false,
       true},
      {"a setup copy onto a directory",
       {"--job", "full"},
       1,
       "Cannot write STARTUP.SV - Is a directory\n",
       "svmenu: The tool was not started: its setup file could not be put in place.\n",
       "(a directory)",
       {"info: job 1 (FULL backup) started by root from --job in DIR",
        "warning: job 1 (FULL backup) from --job: the setup copy COPY FULL.SV STARTUP.SV ended with status 1: "
        "STARTUP.SV cannot be written (Is a directory); the tool was not started"},
       Lock::free, false, false, "svmenu", false, false, true},
      {"the lock held", {"--job", "1"}, 75, "", refused, "MODE=BEFORE\n",
       {"warning: job 1 (FULL backup) from --job: not started, another job is running in DIR (held by pid HOLDER)"},
       Lock::held},
      {"--wait=1 with the lock held", {"--job", "1", "--wait=1"}, 75, "", waiting + refused, "MODE=BEFORE\n",
       {"info: job 1 (FULL backup) from --job: waiting up to 1 s for the job running in DIR (held by pid HOLDER)",
        "warning: job 1 (FULL backup) from --job: waited T for the job running in DIR; that job still runs, so this "
        "one was not started",
        "warning: job 1 (FULL backup) from --job: not started, another job is running in DIR (held by pid HOLDER)"},
       Lock::held},
      {"--wait with the lock released while it waits", {"--wait", "--job", "restore"}, 0,
       copied + "RESTORE with MODE=RESTORE" + input, waiting, "MODE=RESTORE\n",
       withWait("info: job 4 (RESTORE) from --job: waiting with no time limit for the job running in DIR (held by pid "
                "HOLDER)",
                "info: job 4 (RESTORE) from --job: waited T for the job running in DIR; that job has ended, and this "
                "one starts now",
                ran("4 (RESTORE)", "RESTORE", 0)),
       Lock::releasedWhileWaiting},
      {"a BACKUP that may not run", {"--job", "daily"}, 126, copied + "Access denied - BACKUP\n", "", "MODE=DAILY\n",
       {"info: job 2 (DAILY backup) started by root from --job in DIR",
        "warning: job 2 (DAILY backup) from --job: BACKUP could not be run (status 126)"},
       Lock::free, false, false, "svmenu", false, true},
      {"an unknown job", {"--job", "weekly"}, 2, "",
       "svmenu: unknown job 'weekly' (1 to 4, full, daily, incremental or restore)\n" + std::string(usageLine),
       "MODE=BEFORE\n", {}},
      // At a login the job runs under the login's rules: the settings come
      // from /etc/svmenu.conf alone (here none), not from the environment.
      {"--job at a login", {"--job", "1"}, 1, "",
       "svmenu: Path not found in module SVMENU   at address 0C04:0001\n"
       "svmenu: C:\\SAVANTOR is /SAVANTOR (drive C: / by default): No such file or directory\n",
       "MODE=BEFORE\n",
       {"error: fatal error: Path not found in module SVMENU   at address 0C04:0001; C:\\\\SAVANTOR is /SAVANTOR "
        "(drive C: / by default): No such file or directory"},
       Lock::free, false, false, "-svmenu"},
  };
  // Run by root, a job is refused when another account could change what it
  // would run.
  if (::geteuid() == 0) {
    all.push_back({"a refused check (root, BACKUP writable by group)",
                   {"--job", "full"},
                   1,
                   "",
                   "svmenu: The job was not started: another account could change DIR/BACKUP (writable by group).\n",
                   "MODE=BEFORE\n",
                   {"warning: job 1 (FULL backup) from --job: not started, another account could change the tool's "
                    "files in DIR "
                    "(DIR/BACKUP: writable by group)"},
                   Lock::free,
                   false,
                   false,
                   "svmenu",
                   true});
  }
  return all;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// In the namespace: a logger's socket at /dev/log, then each case in turn
// on its own drive. Reports per case (by its index) "status", "out", "err",
// "startup" and each "log" message as "PRIORITY: text".
int runCases(const std::vector<Case>& all, const std::vector<JobDrive>& drives, const Reporter& report) {
  const std::optional<testing::DevLogSocket> logSocket = testing::DevLogSocket::bind();
  if (!logSocket) {
    report("fault", "cannot bind /dev/log");
    return 1;
  }
  // "<14>Dec 25 20:43:01 svmenu[1234]: text", as glibc sends it.
  const std::regex form(R"(<([0-9]+)>[A-Z][a-z]{2} [ 0-9][0-9] [0-9]{2}:[0-9]{2}:[0-9]{2} svmenu\[[0-9]+\]: (.*))");
  for (std::size_t i = 0; i < all.size(); ++i) {
    const Case& c = all[i];
    const JobDrive& drive = drives[i];
    const std::string key = " " + std::to_string(i);
    if (c.failingTool) testing::writeFile(drive.tools() / "FAIL4", "");
    if (c.noSetupFile) fs::remove(drive.tools() / "INCR.SV");
    if (c.groupWritableTool) fs::permissions(drive.tools() / "BACKUP", fs::perms::group_write, fs::perm_options::add);
    if (c.directoryAsTarget) {
      fs::remove(drive.tools() / "STARTUP.SV");
      fs::create_directory(drive.tools() / "STARTUP.SV");
    }
    if (c.unrunnableTool) {
      fs::permissions(drive.tools() / "BACKUP", fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec,
                      fs::perm_options::remove);
    }
    int held = -1;
    if (c.lock != Lock::free) {
      held = ::open(drive.tools().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (held < 0 || ::flock(held, LOCK_EX | LOCK_NB) != 0) {
        report("fault", "cannot hold the lock of " + drive.tools().string());
        return 1;
      }
    }
    std::vector<std::string> argv{c.argv0};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    // A login reads /etc/svmenu.conf: a private /etc without one.
    std::unique_ptr<PrivateEtc> etc;
    if (c.argv0.starts_with('-')) {
      auto made = PrivateEtc::make();
      if (auto* why = std::get_if<std::string>(&made)) {
        report("skip", *why);
        continue;
      }
      etc = std::move(std::get<std::unique_ptr<PrivateEtc>>(made));
      etc->remove("svmenu.conf");
    }
    DetachedRun run(argv, {{"SVMENU_DRIVE_C", drive.drive().string()}, {"COMSPEC", std::nullopt}}, SVMENU_BINARY);
    if (c.lock == Lock::releasedWhileWaiting) {
      if (!run.errorShows("waiting for it to end")) report("fault", c.name + std::string(": no wait on stderr"));
      ::close(held);
      held = -1;
    }
    const auto status = run.waitForExit();
    if (held >= 0) ::close(held);
    report("status" + key, status ? std::to_string(*status) : "none");
    report("out" + key, run.output());
    report("err" + key, run.errors());
    report("startup" + key, drive.startup());
    for (const std::string& text : logSocket->datagrams()) {
      std::smatch parts;
      if (!std::regex_match(text, parts, form)) {
        report("log" + key, "unreadable: " + text);
        continue;
      }
      const int priority = std::stoi(parts[1]);
      const std::string name = priority == (LOG_USER | LOG_INFO)      ? "info"
                               : priority == (LOG_USER | LOG_WARNING) ? "warning"
                               : priority == (LOG_USER | LOG_ERR)     ? "error"
                                                                      : "priority " + std::to_string(priority);
      // The lock's holder, where it is this process, by name.
      std::string message = parts[2];
      const std::string holder = "(held by pid " + std::to_string(::getpid()) + ")";
      if (const auto at = message.find(holder); at != std::string::npos)
        message.replace(at, holder.size(), "(held by pid HOLDER)");
      report("log" + key, name + ": " + message);
    }
  }
  return 0;
}

std::vector<std::string> valuesOf(const testing::Report& report, const std::string& name) {
  const auto it = report.find(name);
  return it == report.end() ? std::vector<std::string>{} : it->second;
}

TEST(JobOption, EachCaseWithoutATerminalHasItsStatusOutputSetupAndLog) {
  const std::vector<Case> all = cases();
  const std::vector<JobDrive> drives(all.size());
  TempDirectory scratch;
  const testing::PrivateDevRun run =
      testing::runWithPrivateDev(scratch.path(), [&](const Reporter& report) { return runCases(all, drives, report); });
  if (!run.skipped.empty()) GTEST_SKIP() << "no private /dev/log: " << run.skipped;
  if (run.report.contains("skip")) GTEST_SKIP() << run.report.at("skip").front();
  ASSERT_EQ(run.status, 0) << joined(valuesOf(run.report, "fault"));
  EXPECT_EQ(valuesOf(run.report, "fault"), std::vector<std::string>{});
  static const std::regex duration("(after|waited) ([0-9]+ h )?([0-9]+ min )?[0-9]+ s");
  for (std::size_t i = 0; i < all.size(); ++i) {
    const Case& c = all[i];
    SCOPED_TRACE(c.name);
    const std::string key = " " + std::to_string(i);
    EXPECT_EQ(valuesOf(run.report, "status" + key), std::vector<std::string>{std::to_string(c.status)});
    const std::string dir = fs::canonical(drives[i].tools()).string();
    const auto withDir = [&](std::string text) {
      for (auto at = text.find(dir); at != std::string::npos; at = text.find(dir)) text.replace(at, dir.size(), "DIR");
      return text;
    };
    const std::string out = valuesOf(run.report, "out" + key).at(0);
    const std::string err = valuesOf(run.report, "err" + key).at(0);
    EXPECT_EQ(out, c.output);
    EXPECT_EQ(withDir(err), c.errors);
    // Nothing drawn, no bell: not a byte of a screen on either stream.
    EXPECT_EQ((out + err).find_first_of("\x1b\a"), std::string::npos);
    EXPECT_EQ(valuesOf(run.report, "startup" + key), std::vector<std::string>{c.startup});
    std::vector<std::string> log;
    for (const std::string& message : valuesOf(run.report, "log" + key))
      log.push_back(std::regex_replace(withDir(message), duration, "$1 T"));
    EXPECT_EQ(log, c.log);
  }
}

#endif  // SVCMD_BINARY

}  // namespace
}  // namespace svmenu
