// The ways round the menu's rules that a review found, each tried end to end
// in a private mount namespace with an /etc and accounts of the test's own
// (root only): su without a dash and runuser, which mark no login in argv;
// a drive swapped under root's job while it waits for the lock; a tool
// found on PATH in a directory the operators can write; and root's job on a
// layout whose STARTUP.SV the operators write while it starts.
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "support/detached_run.h"
#include "support/host_fixture.h"
#include "support/private_etc.h"
#include "support/pty_session.h"

namespace svmenu {
namespace {

namespace fs = std::filesystem;
using testing::DetachedRun;
using testing::PrivateEtc;
using testing::PtyOptions;
using testing::PtySession;
using testing::TempDirectory;

constexpr std::chrono::milliseconds patience{60'000};
constexpr std::string_view prompt = " Please choose only from 1 to 5 ";
constexpr uid_t operatorId = testing::loginAccountId;
const std::string operatorName = testing::loginAccountName;
constexpr uid_t otherId = testing::loginAccountId + 1;

// A drive of root's in a scratch folder any account may search: the
// programs in bin/, drive C in dos/c with the tool in SAVANTOR (all root's,
// 0755, files 0644, STARTUP.SV 0644), and a log folder anyone may write,
// where the tool notes that it ran (in the file named `name`).
struct Drive {
  TempDirectory temp;
  fs::path bin = temp.path() / "bin";
  fs::path dos = temp.path() / "dos";
  fs::path drive = dos / "c";
  fs::path tools = drive / "SAVANTOR";
  fs::path log = temp.path() / "log";
  fs::path svmenu;

  explicit Drive(const std::string& name) {
    ::chmod(temp.path().c_str(), 0755);
    svmenu = testing::installProgramsFor(bin);
    fs::create_directories(tools);
    for (const fs::path& directory : {dos, drive, tools}) ::chmod(directory.c_str(), 0755);
    fs::create_directories(log);
    ::chmod(log.c_str(), 0777);
    for (const char* file : {"FULL.SV", "DAILY.SV", "INCR.SV", "RESTORE.SV"})
      testing::writeFile(tools / file, std::string(file) + "\n");
    testing::writeFile(tools / "STARTUP.SV", "old\n", 0644);
    tool("BACKUP", "echo \"BACKUP with $(cat STARTUP.SV)\" >> '" + (log / name).string() + "'\n");
    tool("RESTORE", ":\n");
  }

  void tool(const std::string& file, const std::string& body) const {
    testing::writeFile(tools / file, "#!/bin/sh\n" + body, 0755);
  }
  std::vector<std::string> ran(const std::string& name) const { return testing::readLines(log / name); }
};

// Runs `body` in a child with the uid, gid and group of `uid` (its own
// group only); its exit status.
int asAccount(uid_t uid, const std::function<int()>& body) {
  const pid_t child = ::fork();
  if (child == 0) {
    const gid_t gid = uid;
    if (::setgroups(1, &gid) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0) ::_exit(100);
    ::_exit(body());
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string suProgram() {
  for (const char* su : {"/usr/bin/su", "/bin/su"}) {
    struct stat info {};
    if (::stat(su, &info) == 0 && info.st_uid == 0 && (info.st_mode & S_ISUID) != 0) return su;
  }
  return {};
}

// A remark after a value (`NAME=value # words`) would otherwise end up in
// the value: the login stops with the line that names the file and the line
// and says where remarks go. (The line is longer than a row.)
TEST(LoginRules, ARemarkAfterAValueStopsTheLogin) {
  NEED_PRIVATE_ETC(etc);
  const Drive drive("real");
  etc.write("svmenu.conf", "# drive C\nSVMENU_DRIVE_C=" + drive.drive.string() + "   # drive C\n");
  PtyOptions options;
  options.program = drive.svmenu.string();
  options.workingDirectory = "/";
  auto session = PtySession::start({"-svmenu"}, std::move(options));
  EXPECT_EQ(session->waitForExit(patience), 1) << session->screenText();
  const std::string line =
      "svmenu: /etc/svmenu.conf: line 2: a remark after the value: put remarks on lines of their own";
  EXPECT_EQ(session->rowText(1) + session->rowText(2).substr(0, line.size() - 80), line) << session->screenText();
  EXPECT_FALSE(fs::exists(drive.log / "real"));
}

// `SVMENU_DRIVE_C=evil su operator` (and su -p with an interpreter of the
// caller's): the account's login shell is the menu, so it is a login though
// argv marks none: the settings are /etc/svmenu.conf's, and the drive and
// interpreter of the environment are not read.
TEST(LoginRules, SuWithoutADashIsALogin) {
  NEED_PRIVATE_ETC(etc);
  if (!fs::exists("/etc/pam.d/su")) GTEST_SKIP() << "su has no PAM set-up here (/etc/pam.d/su)";
  const std::string su = suProgram();
  if (su.empty()) GTEST_SKIP() << "no set-uid su";
  constexpr const char* password = "operators-password";
  // openssl passwd -6 -salt svmenutestsalt operators-password
  constexpr const char* hash =
      "$6$svmenutestsalt$ta0GmidVWbhY8E/s9UwD/3EZMcHm1Kg0X1YXqsxu3SI6X.WF3KHcZoVDu9lGmaE6qYG3w5gUPeHJOkv2vOzDO.";
  const Drive real("real");
  ::chown((real.tools / "STARTUP.SV").c_str(), 0, operatorId);
  ::chmod((real.tools / "STARTUP.SV").c_str(), 0664);
  const Drive evil("evil");
  evil.tool("BACKUP", "echo shell >> '" + (evil.log / "evil").string() + "'\n");
  // An interpreter of the caller's, which would run anything it is given.
  const fs::path evilInterpreter = evil.bin / "cmd";
  testing::writeFile(evilInterpreter, "#!/bin/sh\necho interpreter >> '" + (evil.log / "evil").string() + "'\n", 0755);
  etc.addAccount(operatorName, operatorId, operatorId, "/", real.svmenu.string());
  etc.addAccount("svmother", otherId, otherId, "/", "/bin/sh");
  etc.setPasswordHash(operatorName, hash);
  etc.write("svmenu.conf", "SVMENU_DRIVE_C=" + real.drive.string() + "\n");
  const std::vector<std::vector<std::string>> starts = {{su, operatorName}, {su, "-p", operatorName}};
  for (const std::vector<std::string>& argv : starts) {
    SCOPED_TRACE(argv.size() == 2 ? "su operator" : "su -p operator");
    PtyOptions options;
    options.runAs = std::make_pair(otherId, otherId);
    options.workingDirectory = "/";
    options.environment = {{"SVMENU_DRIVE_C", evil.drive.string()}, {"COMSPEC", evilInterpreter.string()}};
    auto session = PtySession::start(argv, std::move(options));
    ASSERT_TRUE(session->waitUntil(testing::anyRowShows("Password:"), patience)) << session->screenText();
    session->send(std::string(password) + "\r");
    ASSERT_TRUE(session->waitForText(22, prompt, patience)) << session->screenText();
    session->send("1");
    ASSERT_TRUE(session->waitUntil([](const testing::EmulatedTerminal& s) { return s.bells() >= 2; }, patience))
        << session->screenText();
    ASSERT_TRUE(session->waitForText(22, prompt, patience)) << session->screenText();
    session->send("5");
    EXPECT_EQ(session->waitForExit(patience), 0) << session->screenText();
  }
  EXPECT_EQ(real.ran("real"), (std::vector<std::string>{"BACKUP with FULL.SV", "BACKUP with FULL.SV"}));
  EXPECT_FALSE(fs::exists(evil.log / "evil"));
}

// `runuser -u operator -- svmenu --job 1`, as a timer or an administrator
// runs it: the operator's job, under the login's rules: the file's drive,
// not the environment's, and the account's check of the files it runs.
TEST(LoginRules, RunuserStartsAJobUnderTheLoginsRules) {
  NEED_PRIVATE_ETC(etc);
  if (!fs::exists("/etc/pam.d/runuser")) GTEST_SKIP() << "runuser has no PAM set-up here (/etc/pam.d/runuser)";
  const std::string runuser = ::access("/usr/sbin/runuser", X_OK) == 0 ? "/usr/sbin/runuser" : "/sbin/runuser";
  if (::access(runuser.c_str(), X_OK) != 0) GTEST_SKIP() << "no runuser";
  const Drive real("real");
  const Drive evil("evil");
  // STARTUP.SV the operators' to write, as the README lays it out.
  ::chown((real.tools / "STARTUP.SV").c_str(), 0, operatorId);
  ::chmod((real.tools / "STARTUP.SV").c_str(), 0664);
  etc.addAccount(operatorName, operatorId, operatorId, "/", real.svmenu.string());
  etc.write("svmenu.conf", "SVMENU_DRIVE_C=" + real.drive.string() + "\n");
  const std::vector<std::string> argv = {runuser, "-u", operatorName, "--", real.svmenu.string(), "--job", "1"};
  {
    DetachedRun run(argv, {{"SVMENU_DRIVE_C", evil.drive.string()}, {"COMSPEC", "/bin/false"}});
    EXPECT_EQ(run.waitForExit(), 0) << run.errors();
    EXPECT_EQ(real.ran("real"), std::vector<std::string>{"BACKUP with FULL.SV"});
    EXPECT_FALSE(fs::exists(evil.log / "evil"));
  }
  // A BACKUP the operator could change is refused, as at the menu.
  ::chown((real.tools / "BACKUP").c_str(), operatorId, operatorId);
  DetachedRun run(argv, {});
  EXPECT_EQ(run.waitForExit(), 1) << run.errors();
  EXPECT_EQ(run.errors(), "svmenu: The job was not started: this account can change " +
                              (real.tools / "BACKUP").string() + ".\n");
  EXPECT_EQ(real.ran("real"), std::vector<std::string>{"BACKUP with FULL.SV"});
}

// Root's job waits for the lock in a drive swapped in under the name of
// drive C, and the real one is put back before it takes the lock: the
// directory it holds is not the one it checks by name, so nothing runs.
// And where the operators may write the directory above drive C, root's
// job and both checks refuse it before any swap.
TEST(LoginRules, ADriveSwappedUnderRootsWaitingJobRunsNothing) {
  NEED_PRIVATE_ETC(etc);
  Drive real("real");
  const fs::path fake = real.dos / "fake";
  fs::create_directories(fake / "SAVANTOR");
  for (const char* file : {"FULL.SV", "STARTUP.SV"}) testing::writeFile(fake / "SAVANTOR" / file, "fake\n");
  testing::writeFile(fake / "SAVANTOR/BACKUP", "#!/bin/sh\necho fake >> '" + (real.log / "fake").string() + "'\n",
                     0755);
  fs::rename(real.drive, real.dos / "c.real");
  fs::rename(fake, real.drive);
  const int held = ::open(real.tools.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
  DetachedRun run({real.svmenu.string(), "--job", "1", "--wait=60"},
                  {{"SVMENU_DRIVE_C", real.drive.string()}, {"COMSPEC", std::nullopt}});
  ASSERT_TRUE(run.errorShows("waiting for it to end")) << run.errors();
  fs::rename(real.drive, fake);
  fs::rename(real.dos / "c.real", real.drive);
  ::close(held);
  EXPECT_EQ(run.waitForExit(), 1) << run.errors();
  EXPECT_NE(run.errors().find("svmenu: The job was not started: another account could change " +
                              real.tools.string() + " (replaced by another directory after the job changed into it)."),
            std::string::npos)
      << run.errors();
  EXPECT_FALSE(fs::exists(real.log / "fake"));
  EXPECT_FALSE(fs::exists(real.log / "real"));
  EXPECT_EQ(testing::readFile(fake / "SAVANTOR/STARTUP.SV"), "fake\n");

  // /srv/dos root:operators 0775: the operators could make the swap.
  etc.addAccount(operatorName, operatorId, operatorId, "/", real.svmenu.string());
  etc.write("svmenu.conf", "SVMENU_DRIVE_C=" + real.drive.string() + "\n");
  ::chown(real.dos.c_str(), 0, operatorId);
  ::chmod(real.dos.c_str(), 0775);
  DetachedRun refused({real.svmenu.string(), "--job", "1"}, {{"SVMENU_DRIVE_C", real.drive.string()}});
  EXPECT_EQ(refused.waitForExit(), 1) << refused.errors();
  EXPECT_EQ(refused.errors(), "svmenu: The job was not started: another account could change " + real.dos.string() +
                                  " (writable by group).\n");
  EXPECT_FALSE(fs::exists(real.log / "real"));
  for (const std::vector<std::string>& check : {std::vector<std::string>{real.svmenu.string(), "--check"},
                                                {real.svmenu.string(), "--check", operatorName}}) {
    SCOPED_TRACE(check.back());
    DetachedRun checked(check, {{"SVMENU_DRIVE_C", real.drive.string()}});
    EXPECT_EQ(checked.waitForExit(), 1) << checked.output();
    const std::string fault = check.size() == 2
                                  ? "fault: " + real.dos.string() + " is writable by group, so every job of root's is "
                                                                    "refused: make it root's and not writable by group "
                                                                    "or others\n"
                                  : "fault: " + operatorName + " can change " + real.dos.string() +
                                        ", so every job is refused: make it root's and not writable by group or "
                                        "others\n";
    EXPECT_NE(checked.output().find(fault), std::string::npos) << checked.output();
  }
}

// PATH names a directory that the operators can write, and svcmd's lookup
// finds BACKUP there (the tool directory has none): root's job refuses it,
// and the check names both the directory and the program.
TEST(LoginRules, RootsToolFoundOnAPathTheOperatorsWriteIsRefused) {
  NEED_PRIVATE_ETC(etc);
  const Drive drive("real");
  fs::remove(drive.tools / "BACKUP");
  const fs::path svpath = drive.temp.path() / "svpath";
  fs::create_directories(svpath);
  ::chown(svpath.c_str(), 0, operatorId);
  ::chmod(svpath.c_str(), 0775);
  testing::writeFile(svpath / "BACKUP", "#!/bin/sh\necho path >> '" + (drive.log / "path").string() + "'\n", 0755);
  ::chown((svpath / "BACKUP").c_str(), operatorId, operatorId);
  etc.remove("svmenu.conf");
  const testing::EnvChanges environment = {{"SVMENU_DRIVE_C", drive.drive.string()},
                                           {"PATH", svpath.string() + ":/usr/bin:/bin"}};
  DetachedRun run({drive.svmenu.string(), "--job", "1"}, environment);
  EXPECT_EQ(run.waitForExit(), 1) << run.errors();
  EXPECT_EQ(run.errors(), "svmenu: The job was not started: another account could change " + svpath.string() +
                              " (writable by group).\n");
  EXPECT_FALSE(fs::exists(drive.log / "path"));
  DetachedRun check({drive.svmenu.string(), "--check"}, environment);
  EXPECT_EQ(check.waitForExit(), 1) << check.output();
  for (const std::string& fault :
       {"fault: " + svpath.string() + " is writable by group, so every job of root's is refused",
        "fault: " + (svpath / "BACKUP").string() + " is owned by another account, so every job of root's is refused"})
    EXPECT_NE(check.output().find(fault), std::string::npos) << fault << "\nin\n" << check.output();
}

// The README's layout, STARTUP.SV 0664 in the operators' group: an operator
// who rewrites it while root's full backup starts would have root run a
// daily one. Root's jobs there are refused before anything is copied or
// run, with a line that names the file.
TEST(LoginRules, RootsJobRefusesASetupFileTheOperatorsWrite) {
  NEED_PRIVATE_ETC(etc);
  const Drive drive("real");
  ::chown((drive.tools / "STARTUP.SV").c_str(), 0, operatorId);
  ::chmod((drive.tools / "STARTUP.SV").c_str(), 0664);
  etc.remove("svmenu.conf");
  const fs::path setup = drive.tools / "STARTUP.SV";
  const pid_t rewriter = ::fork();
  if (rewriter == 0) {
    const gid_t gid = operatorId;
    if (::setgroups(1, &gid) != 0 || ::setgid(gid) != 0 || ::setuid(operatorId) != 0) ::_exit(100);
    for (;;) {
      const int file = ::open(setup.c_str(), O_WRONLY | O_TRUNC);
      if (file >= 0) {
        [[maybe_unused]] const ssize_t n = ::write(file, "DAILY.SV\n", 9);
        ::close(file);
      }
    }
  }
  DetachedRun run({drive.svmenu.string(), "--job", "full"}, {{"SVMENU_DRIVE_C", drive.drive.string()}});
  const auto status = run.waitForExit();
  ::kill(rewriter, SIGKILL);
  ::waitpid(rewriter, nullptr, 0);
  EXPECT_EQ(status, 1) << run.errors();
  EXPECT_EQ(run.errors(), "svmenu: The job was not started: another account could change " + setup.string() +
                              " (writable by group).\n");
  EXPECT_FALSE(fs::exists(drive.log / "real"));
  // The operator's own job is its login's, and runs.
  etc.addAccount(operatorName, operatorId, operatorId, "/", drive.svmenu.string());
  etc.write("svmenu.conf", "SVMENU_DRIVE_C=" + drive.drive.string() + "\n");
  EXPECT_EQ(asAccount(operatorId,
                      [&] {
                        DetachedRun job({drive.svmenu.string(), "--job", "full"}, {});
                        return job.waitForExit().value_or(-1);
                      }),
            0);
  EXPECT_EQ(drive.ran("real"), std::vector<std::string>{"BACKUP with FULL.SV"});
}

}  // namespace
}  // namespace svmenu
