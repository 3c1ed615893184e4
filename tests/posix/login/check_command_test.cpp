// svmenu --check end to end: the program as an administrator runs it, as
// root for an account and as the account itself, on a set-up in a private
// mount namespace with an /etc of its own (private_etc.h); and the lines of
// the check itself for a few set-ups made in place. Root only: the set-ups
// need files of root's and an account of the test's own.
#include "posix/login/check_command.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "support/check_layout.h"
#include "support/dev_log_socket.h"
#include "support/directory_opens.h"
#include "support/host_fixture.h"
#include "support/private_dev.h"
#include "support/private_etc.h"

namespace svmenu {
namespace {

namespace fs = std::filesystem;
using testing::bothWays;
using testing::CheckRun;
using testing::Layout;
using testing::PrivateEtc;
using testing::Programs;
using testing::runProgram;
using testing::TempDirectory;

constexpr uid_t account = testing::loginAccountId;
const std::string accountName = testing::loginAccountName;

// The administrator's layout passes: no fault, status 0, and every item has
// its line.
TEST(CheckCommand, TheAdministratorsLayoutHasNoFault) {
  NEED_PRIVATE_ETC(etc);
  const Programs programs;
  Layout layout(programs);
  etc.addAccount(accountName, account, account, "/", layout.svmenu.string());
  etc.write("svmenu.conf", layout.settings());
  const std::string tools = layout.tools.string();
  for (const auto& [way, run] : bothWays(layout)) {
    SCOPED_TRACE(way);
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(run.lines("fault:"), std::vector<std::string>{}) << run.out;
    EXPECT_EQ(run.err, "");
    for (const std::string& line : std::vector<std::string>{
             "ok: /etc/svmenu.conf is root's, 0644, and its settings can be used",
             "ok: SVMENU_DRIVE_C is " + layout.drive.string() + ", from /etc/svmenu.conf line 2",
             "ok: COMSPEC is not set: the interpreter is the svcmd beside svmenu",
             "ok: PATH is /usr/bin:/bin, by default",
             "ok: drive C: is " + layout.drive.string(),
             "ok: C:\\SAVANTOR is " + tools,
             "ok: FULL.SV is " + tools + "/FULL.SV, readable by " + accountName,
             "ok: RESTORE.SV is " + tools + "/RESTORE.SV, readable by " + accountName,
             "ok: STARTUP.SV is " + tools + "/STARTUP.SV, writable by " + accountName,
             "ok: BACKUP is " + tools + "/BACKUP (as svcmd finds it), runnable by " + accountName,
             "ok: RESTORE is " + tools + "/RESTORE (as svcmd finds it), runnable by " + accountName,
             "ok: the interpreter is " + (layout.bin / "svcmd").string() +
                 " (the svcmd beside svmenu, no COMSPEC given), runnable by " + accountName,
             accountName + " can change none of the files that the jobs run",
         }) {
      EXPECT_NE(run.out.find(line), std::string::npos) << line << "\nin\n" << run.out;
    }
    // The tool directory is the operators' alone: nobody else can hold the lock.
    EXPECT_EQ(run.out.find("any account can block the jobs"), std::string::npos) << run.out;
  }
}

// Broken set-ups, one fault each: the fault line names the path or the
// setting, and the status is 1, whoever runs the check.
TEST(CheckCommand, EachBrokenSetUpGivesOneFaultThatNamesIt) {
  NEED_PRIVATE_ETC(etc);
  struct Case {
    const char* title;
    std::function<void(Layout&, PrivateEtc&)> breakIt;
    std::function<std::string(const Layout&)> named;  // in the fault line
  };
  const Case cases[] = {
      {"the settings file writable by its group",
       [](Layout& l, PrivateEtc& e) { e.write("svmenu.conf", l.settings(), 0664); },
       [](const Layout&) { return std::string("/etc/svmenu.conf is writable by group or others"); }},
      {"a relative drive",
       [](Layout&, PrivateEtc& e) { e.write("svmenu.conf", "\n\nSVMENU_DRIVE_C=srv/dos/c\n"); },
       [](const Layout&) { return std::string("/etc/svmenu.conf line 3: SVMENU_DRIVE_C=srv/dos/c: a relative path"); }},
      {"a remark after the drive",
       [](Layout& l, PrivateEtc& e) { e.write("svmenu.conf", "\n\nSVMENU_DRIVE_C=" + l.drive.string() + " # C:\n"); },
       [](const Layout&) {
         return std::string("/etc/svmenu.conf line 3: a remark after the value, so the menu does not start: put "
                            "remarks on lines of their own");
       }},
      {"no SAVANTOR", [](Layout& l, PrivateEtc&) { fs::rename(l.tools, l.drive / "OTHER"); },
       [](const Layout& l) { return "C:\\SAVANTOR is " + l.tools.string() + ": No such file or directory"; }},
      {"no BACKUP", [](Layout& l, PrivateEtc&) { fs::remove(l.tools / "BACKUP"); },
       [](const Layout& l) { return "BACKUP is found neither in " + l.tools.string() + " nor on PATH"; }},
      {"FULL.SV writable by the group",
       [](Layout& l, PrivateEtc&) {
         ::chown((l.tools / "FULL.SV").c_str(), 0, account);
         ::chmod((l.tools / "FULL.SV").c_str(), 0664);
       },
       [](const Layout& l) { return accountName + " can change " + (l.tools / "FULL.SV").string(); }},
      {"STARTUP.SV not writable by the account",
       [](Layout& l, PrivateEtc&) { ::chmod((l.tools / "STARTUP.SV").c_str(), 0644); },
       [](const Layout& l) {
         return (l.tools / "STARTUP.SV").string() + " cannot be written by " + accountName;
       }},
  };
  const Programs programs;
  etc.addAccount(accountName, account, account, "/", programs.svmenu.string());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    Layout layout(programs);
    etc.write("svmenu.conf", layout.settings());
    c.breakIt(layout, etc);
    for (const auto& [way, run] : bothWays(layout)) {
      SCOPED_TRACE(way);
      EXPECT_EQ(run.status, 1) << run.out << run.err;
      const std::vector<std::string> faults = run.lines("fault:");
      ASSERT_EQ(faults.size(), 1u) << run.out << run.err;
      EXPECT_NE(faults.front().find(c.named(layout)), std::string::npos) << faults.front();
    }
    ::chmod("/etc/svmenu.conf", 0644);
  }
}

// Two entries that C:\SAVANTOR matches ignoring case, and none that matches
// it exactly: the fault names both and says to rename all but one, and the
// check has read drive C's directory once to find it out.
TEST(CheckCommand, AnAmbiguousToolDirectoryNamesItsEntries) {
  NEED_PRIVATE_ETC(etc);
  const Programs programs;
  Layout layout(programs);
  fs::rename(layout.tools, layout.drive / "Savantor");
  fs::create_directory(layout.drive / "savantor");
  etc.addAccount(accountName, account, account, "/", layout.svmenu.string());
  etc.write("svmenu.conf", layout.settings());
  const std::string drive = layout.drive.string();
  for (const bool named : {true, false}) {
    SCOPED_TRACE(named ? "root for the account" : "the account itself");
    const testing::DirectoryOpens opens(layout.drive);
    const CheckRun run = named ? runProgram({layout.svmenu.string(), "--check", accountName}, false)
                               : runProgram({layout.svmenu.string(), "--check"}, true);
    EXPECT_EQ(opens.count(), 1);
    EXPECT_EQ(run.status, 1) << run.out;
    EXPECT_EQ(run.lines("fault:"),
              std::vector<std::string>{"fault: C:\\SAVANTOR is " + drive +
                                       "/SAVANTOR: more than one entry is named so, ignoring case (" + drive +
                                       "/Savantor, " + drive +
                                       "/savantor): rename all but one of them, so that the name says which is the "
                                       "tool's directory"})
        << run.out;
  }
}

// A tool directory that any account can open lets any account hold the
// jobs' lock: a warning, and no fault.
TEST(CheckCommand, AToolDirectoryAnyAccountCanOpenIsAWarning) {
  NEED_PRIVATE_ETC(etc);
  const Programs programs;
  Layout layout(programs);
  ::chmod(layout.tools.c_str(), 0755);
  etc.addAccount(accountName, account, account, "/", layout.svmenu.string());
  etc.write("svmenu.conf", layout.settings());
  for (const auto& [way, run] : bothWays(layout)) {
    SCOPED_TRACE(way);
    EXPECT_EQ(run.status, 0) << run.out;
    const std::vector<std::string> warnings = run.lines("warning: " + layout.tools.string());
    ASSERT_EQ(warnings.size(), 1u) << run.out;
    EXPECT_NE(warnings.front().find("any account can block the jobs"), std::string::npos) << warnings.front();
    EXPECT_NE(warnings.front().find("root:operators 0750"), std::string::npos) << warnings.front();
  }
}

// An account whose login shell is not svmenu would get no menu at its
// login: a fault of root's check for it. The account's own check is then
// of a start outside a login, whose settings the environment may give.
TEST(CheckCommand, ALoginShellThatIsNotTheMenuIsAFaultForTheAccount) {
  NEED_PRIVATE_ETC(etc);
  const Programs programs;
  Layout layout(programs);
  etc.addAccount(accountName, account, account, "/", "/bin/sh");
  etc.write("svmenu.conf", layout.settings());
  const CheckRun named = runProgram({layout.svmenu.string(), "--check", accountName}, false);
  EXPECT_EQ(named.status, 1);
  EXPECT_EQ(named.lines("fault:"),
            std::vector<std::string>{"fault: " + accountName + "'s login shell is /bin/sh, not svmenu, so a login of " +
                                     accountName + " is no menu: usermod -s " + layout.svmenu.string() + " " +
                                     accountName})
      << named.out;
  const CheckRun own = runProgram({layout.svmenu.string(), "--check"}, true);
  EXPECT_EQ(own.status, 0) << own.out;
  EXPECT_NE(own.out.find("ok: " + accountName + "'s login shell is /bin/sh: this is the set-up of a start outside a "
                         "login"),
            std::string::npos)
      << own.out;
}

// A login shell that is another svmenu (another copy, another version) is
// worth a look but no fault: that svmenu's own check tells more.
TEST(CheckCommand, AnotherSvmenuAsTheLoginShellIsAWarning) {
  NEED_PRIVATE_ETC(etc);
  const Programs programs;
  Layout layout(programs);
  const Programs other;
  etc.addAccount(accountName, account, account, "/", other.svmenu.string());
  etc.write("svmenu.conf", layout.settings());
  const CheckRun named = runProgram({layout.svmenu.string(), "--check", accountName}, false);
  EXPECT_EQ(named.status, 0) << named.out;
  EXPECT_EQ(named.lines("warning: " + accountName),
            std::vector<std::string>{"warning: " + accountName + "'s login shell is " + other.svmenu.string() +
                                     ", another svmenu than the one checking (" + layout.svmenu.string() +
                                     "): run that one's check, or usermod -s " + layout.svmenu.string() + " " +
                                     accountName})
      << named.out;
}

// Root's own check looks the other way round, as root's jobs are checked:
// every file of the jobs that another account could change is a fault,
// STARTUP.SV among them.
TEST(CheckCommand, RootsOwnCheckNamesWhatAnotherAccountCouldChange) {
  NEED_PRIVATE_ETC(etc);
  const Programs programs;
  Layout layout(programs);
  etc.write("svmenu.conf", layout.settings());
  const std::vector<std::string> check = {"/usr/bin/env", "-u", "SVMENU_DRIVE_C", "-u", "COMSPEC",
                                          layout.svmenu.string(), "--check"};
  const std::string tools = layout.tools.string();
  // The administrator's layout for the operators: STARTUP.SV, which the tool
  // reads while it runs, is theirs to write, so root's jobs are refused, and
  // the line says why and what to do instead.
  const CheckRun operators = runProgram(check, false);
  EXPECT_EQ(operators.status, 1) << operators.out;
  EXPECT_EQ(operators.lines("fault:"),
            std::vector<std::string>{
                "fault: " + tools + "/STARTUP.SV is writable by group, so every job of root's is refused: the tool "
                                    "reads its setup file while it runs, and the operators' setup copies write it; "
                                    "run the scheduled jobs as an operator's account (User= in the timer's service), "
                                    "or give root's jobs a drive C that only root can change"})
      << operators.out;
  // A drive only root can change.
  ::chmod((layout.tools / "STARTUP.SV").c_str(), 0644);
  const CheckRun passes = runProgram(check, false);
  EXPECT_EQ(passes.status, 0) << passes.out;
  EXPECT_NE(passes.out.find("ok: no other account can change the files that root's jobs run"), std::string::npos)
      << passes.out;
  ::chmod((layout.tools / "BACKUP").c_str(), 0775);
  ::chown((layout.tools / "FULL.SV").c_str(), account, 0);
  const CheckRun fails = runProgram(check, false);
  EXPECT_EQ(fails.status, 1) << fails.out;
  EXPECT_EQ(fails.lines("fault:"),
            (std::vector<std::string>{
                "fault: " + tools + "/BACKUP is writable by group, so every job of root's is refused: make it root's "
                                    "and not writable by group or others",
                "fault: " + tools + "/FULL.SV is owned by another account, so every job of root's is refused: make "
                                    "it root's and not writable by group or others"}))
      << fails.out;
}

// Usage: another account's check is root's; a name with no account, or
// more than one, is a usage error; nothing goes to standard output.
TEST(CheckCommand, UsageErrorsHaveStatusTwo) {
  NEED_PRIVATE_ETC(etc);
  const Programs programs;
  Layout layout(programs);
  etc.addAccount(accountName, account, account, "/", layout.svmenu.string());
  const struct {
    std::vector<std::string> argv;
    bool asAccount;
    std::string err;
  } cases[] = {
      {{layout.svmenu.string(), "--check", "root"}, true,
       "svmenu: --check root: only root can check another account; svmenu --check checks your own\n"},
      {{layout.svmenu.string(), "--check", "no-such-account"}, false,
       "svmenu: --check: no account named 'no-such-account'\n"},
      {{layout.svmenu.string(), "--check", "a", "b"}, false, "svmenu: --check takes one account at most\n"},
      {{layout.svmenu.string(), "--check", "-x"}, false, "svmenu: --check takes one account at most\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.argv.back());
    const CheckRun run = runProgram(c.argv, c.asAccount);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(run.err.starts_with(c.err)) << run.err;
  }
}

// The check changes nothing and runs nothing: no file of the drive is
// written or made, and the tool's commands are not started.
TEST(CheckCommand, TheCheckChangesAndRunsNothing) {
  NEED_PRIVATE_ETC(etc);
  const Programs programs;
  Layout layout(programs);
  const fs::path witness = layout.temp.path() / "ran";
  testing::writeFile(layout.tools / "BACKUP", "#!/bin/sh\ntouch '" + witness.string() + "'\n", 0755);
  fs::remove(layout.tools / "STARTUP.SV");
  ::chmod(layout.tools.c_str(), 0770);  // the group may make STARTUP.SV there
  etc.addAccount(accountName, account, account, "/", layout.svmenu.string());
  etc.write("svmenu.conf", layout.settings());
  const auto before = testing::treeOf(layout.drive);
  for (const auto& [way, run] : bothWays(layout)) {
    SCOPED_TRACE(way);
    EXPECT_NE(run.out.find("ok: STARTUP.SV is not in " + layout.tools.string() + " yet"), std::string::npos)
        << run.out;
    // The group may write the tool directory, so the account could change it.
    EXPECT_NE(run.out.find("fault: " + accountName + " can change " + layout.tools.string() + ","),
              std::string::npos)
        << run.out;
  }
  EXPECT_EQ(testing::treeOf(layout.drive), before);
  EXPECT_FALSE(fs::exists(witness));
}

// Whether a system logger listens is a warning only: no /dev/log gives one
// and status 0; a socket there gives its ok line.
// No logger, and a logger that takes no connection (a stream listener that
// never accepts, its queue full), are each a warning only, and the check
// never waits on the second.
TEST(CheckCommand, NoSystemLoggerIsAWarningOnly) {
  TempDirectory scratch;
  const testing::PrivateDevRun run = testing::runWithPrivateDev(scratch.path(), [](const testing::Reporter& report) {
    auto etc = PrivateEtc::make();
    if (auto* why = std::get_if<std::string>(&etc)) {
      report("skip", *why);
      return 0;
    }
    const Programs programs;
    Layout layout(programs);
    std::get<std::unique_ptr<PrivateEtc>>(etc)->addAccount(accountName, account, account, "/",
                                                           layout.svmenu.string());
    std::get<std::unique_ptr<PrivateEtc>>(etc)->write("svmenu.conf", layout.settings());
    for (const char* logger : {"none", "logger", "stuck"}) {
      std::optional<testing::DevLogSocket> logSocket;
      std::optional<testing::StreamLogListener> stuck;
      ::unlink("/dev/log");  // the last one's
      if (std::string(logger) == "logger") {
        logSocket = testing::DevLogSocket::bind();
        if (!logSocket) return 1;
      } else if (std::string(logger) == "stuck") {
        stuck = testing::StreamLogListener::listen("/dev/log", false);
        if (!stuck) return 1;
      }
      // As a logger leaves it, for every account.
      if (std::string(logger) != "none") ::chmod("/dev/log", 0666);
      for (const auto& [way, result] : bothWays(layout)) {
        const std::string name = std::string(logger) + " " + way;
        report(name + " status", std::to_string(result.status));
        for (const std::string& line : result.lines("warning:")) report(name + " warning", line);
        for (const std::string& line : result.lines("ok: a system logger")) report(name + " ok", line);
      }
    }
    return 0;
  });
  if (!run.skipped.empty()) GTEST_SKIP() << run.skipped;
  if (run.report.contains("skip")) GTEST_SKIP() << run.report.at("skip").front();
  ASSERT_EQ(run.status, 0);
  for (const char* way : {"root for the account", "the account itself"}) {
    SCOPED_TRACE(way);
    const std::string none = std::string("none ") + way;
    EXPECT_EQ(run.report.at(none + " status"), std::vector<std::string>{"0"});
    EXPECT_EQ(run.report.at(none + " warning"),
              std::vector<std::string>{"warning: no system logger listens at /dev/log, so the jobs go unlogged: "
                                       "start one (systemd-journald or rsyslog)"});
    const std::string logger = std::string("logger ") + way;
    EXPECT_EQ(run.report.at(logger + " status"), std::vector<std::string>{"0"});
    if (run.report.contains(logger + " warning")) ADD_FAILURE() << run.report.at(logger + " warning").front();
    EXPECT_EQ(run.report.at(logger + " ok"), std::vector<std::string>{"ok: a system logger listens at /dev/log"});
    const std::string stuck = std::string("stuck ") + way;
    EXPECT_EQ(run.report.at(stuck + " status"), std::vector<std::string>{"0"});
    EXPECT_EQ(run.report.at(stuck + " warning"),
              std::vector<std::string>{"warning: the system logger at /dev/log takes no connection now (it has stopped "
                                       "reading), so the jobs' lines are dropped: restart it"});
  }
}

}  // namespace
}  // namespace svmenu
