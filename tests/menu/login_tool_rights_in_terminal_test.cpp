// The rights on the tool's files at a login: a job whose files the account,
// or for root another account, could change is refused; the administrator's
// layout runs and keeps STARTUP.SV's owner; only the operators can hold the
// jobs' lock (login_in_terminal.h has the layout).
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "menu/login_in_terminal.h"

namespace svmenu::login_tests {
namespace {

// The line of a refused job on row 12: a key brings the menu back with no
// mark and no bell, nothing copied or run; then 5 ends it.
void aKeyAfterTheRefusalLeavesNothing(PtySession& session, const Layout& layout) {
  session.send("x");
  ASSERT_TRUE(session.waitForText(22, prompt, patience)) << session.screenText();
  EXPECT_FALSE(markedAt(session, 9));
  EXPECT_EQ(session.bells(), 0);
  EXPECT_TRUE(layout.calls().empty());
  EXPECT_EQ(testing::readFile(layout.tools / "STARTUP.SV"), "old\n");
  leaveWithFive(session);
}

// The account's own rights decide: a tool directory, an entry, drive C or the
// interpreter that it can change refuses the job, with nothing copied or run;
// a key brings the menu back, unmarked and without bells.
TEST(LoginInTerminal, AJobWhoseFilesTheAccountCanChangeIsRefused) {
  NEED_PRIVATE_ETC(etc);
  const uid_t account = testing::loginAccountId;
  struct Case {
    const char* title;
    std::function<void(Layout&)> open;
  };
  const Case cases[] = {
      {"the tool directory writable by all", [](Layout& l) { ::chmod(l.tools.c_str(), 0777); }},
      {"the tool directory the account's", [account](Layout& l) { ::chown(l.tools.c_str(), account, 0); }},
      {"an entry writable by all", [](Layout& l) { ::chmod((l.tools / "FULL.SV").c_str(), 0666); }},
      {"an entry the account owns", [account](Layout& l) { ::chown((l.tools / "BACKUP").c_str(), account, 0); }},
      // Its owner may change its mode, and then the file.
      {"a read-only entry the account owns",
       [account](Layout& l) {
         ::chown((l.tools / "INCR.SV").c_str(), account, account);
         ::chmod((l.tools / "INCR.SV").c_str(), 0444);
       }},
      {"a subdirectory writable by all",
       [](Layout& l) {
         fs::create_directory(l.tools / "LIB");
         ::chmod((l.tools / "LIB").c_str(), 0777);
       }},
      {"a link the account owns",
       [account](Layout& l) {
         fs::create_symlink("/bin/true", l.tools / "RESTORE.COM");
         ::lchown((l.tools / "RESTORE.COM").c_str(), account, account);
       }},
      {"drive C writable by all", [](Layout& l) { ::chmod(l.drive.c_str(), 0777); }},
      {"the interpreter writable by all", [](Layout& l) { ::chmod(l.interpreter.c_str(), 0777); }},
      {"the interpreter's directory writable by the group",
       [account](Layout& l) {
         ::chown(l.bin.c_str(), 0, account);
         ::chmod(l.bin.c_str(), 0775);
       }},
  };
  etc.addAccount(testing::loginAccountName, account, account, "/", "/usr/bin/svmenu");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    Layout layout(account);
    c.open(layout);
    etc.write("svmenu.conf", layout.settings());
    auto session = startLogin(layout, {.runAs = std::make_pair(account, account)});
    ASSERT_TRUE(session->waitForText(22, prompt, patience)) << session->screenText();
    session->send("1");
    // One row: nothing of it wraps onto row 13.
    ASSERT_TRUE(session->waitForText(12, refusedLine, patience)) << session->screenText();
    EXPECT_EQ(session->rowText(12), std::string(refusedLine) + std::string(80 - refusedLine.size(), ' '));
    EXPECT_EQ(session->rowText(13), std::string(80, ' '));
    EXPECT_EQ(session->cell(12, 1).background, testing::ansiIndexOf(1));
    EXPECT_EQ(session->cell(12, 1).foreground, testing::ansiIndexOf(7));
    ASSERT_NO_FATAL_FAILURE(aKeyAfterTheRefusalLeavesNothing(*session, layout));
  }
}

// Root runs no job whose files another account could change, at a login or
// not: the same line, nothing copied or run, and a key brings the menu back.
TEST(LoginInTerminal, RootsJobWhoseFilesAnotherAccountCouldChangeIsRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root: the menu runs as root, and files go to another account";
  const uid_t account = testing::loginAccountId;
  struct Case {
    const char* title;
    std::vector<std::string> argv;
    std::function<void(Layout&)> open;
  };
  const Case cases[] = {
      {"BACKUP another account's, no login", {"svmenu"},
       [account](Layout& l) { ::chown((l.tools / "BACKUP").c_str(), account, account); }},
      {"the tool directory writable by the group, no login", {"svmenu"},
       [account](Layout& l) {
         ::chown(l.tools.c_str(), 0, account);
         ::chmod(l.tools.c_str(), 0775);
       }},
      {"the interpreter's directory writable by others, at a login", {"-svmenu"},
       [](Layout& l) { ::chmod(l.bin.c_str(), 0757); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    // At a login the settings are the file's: a private /etc holds it.
    std::variant<std::unique_ptr<PrivateEtc>, std::string> etc;
    Layout layout(account);
    if (c.argv.front().starts_with('-')) {
      etc = PrivateEtc::make();
      if (auto* why = std::get_if<std::string>(&etc)) GTEST_SKIP() << *why;
      std::get<std::unique_ptr<PrivateEtc>>(etc)->write("svmenu.conf", layout.settings());
    }
    c.open(layout);
    auto session = startLogin(layout, {.argv = c.argv,
                                       .environment = {{"SVMENU_DRIVE_C", layout.drive.string()},
                                                       {"COMSPEC", layout.interpreter.string()}}});
    ASSERT_TRUE(session->waitForText(22, prompt, patience)) << session->screenText();
    session->send("1");
    ASSERT_TRUE(session->waitForText(12, rootsRefusedLine, patience)) << session->screenText();
    EXPECT_EQ(session->rowText(12), std::string(rootsRefusedLine) + std::string(80 - rootsRefusedLine.size(), ' '));
    EXPECT_EQ(session->rowText(13), std::string(80, ' '));
    ASSERT_NO_FATAL_FAILURE(aKeyAfterTheRefusalLeavesNothing(*session, layout));
  }
}

// The administrator's layout: everything root's and 0755 but STARTUP.SV,
// 0664 in the operators' group. The job runs, and STARTUP.SV is rewritten
// in place: still root's, in that group, 0664.
TEST(LoginInTerminal, TheAdministratorsLayoutRunsTheJobAndKeepsStartupsOwner) {
  NEED_PRIVATE_ETC(etc);
  const uid_t account = testing::loginAccountId;
  etc.addAccount(testing::loginAccountName, account, account, "/", "/usr/bin/svmenu");
  Layout layout(account);
  etc.write("svmenu.conf", layout.settings());
  auto session = startLogin(layout, {.runAs = std::make_pair(account, account)});
  ASSERT_TRUE(session->waitForText(22, prompt, patience)) << session->screenText();
  session->send("4");
  ASSERT_TRUE(session->waitUntil([](const testing::EmulatedTerminal& s) { return s.bells() >= 2; }, patience))
      << session->screenText();
  ASSERT_TRUE(session->waitForText(22, prompt, patience)) << session->screenText();
  EXPECT_TRUE(markedAt(*session, 15)) << session->screenText();
  EXPECT_EQ(layout.calls(), (std::vector<std::string>{"COPY RESTORE.SV STARTUP.SV", "RESTORE"}));
  EXPECT_EQ(testing::readFile(layout.tools / "STARTUP.SV"), "RESTORE.SV\n");
  struct stat info {};
  ASSERT_EQ(::stat((layout.tools / "STARTUP.SV").c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, 0u);
  EXPECT_EQ(info.st_gid, account);
  EXPECT_EQ(info.st_mode & 07777, 0664u);
  leaveWithFive(*session);
}

// A process of an account outside the operators' group that takes the job
// lock of a directory, as `flock -n DIRECTORY sleep 1000` would, and holds it
// until it is killed. What it could do, it says once.
class LockHolder {
public:
  enum class Outcome { held, cannotOpen, failed };

  LockHolder(const fs::path& directory, uid_t account) {
    int fds[2];
    if (::pipe(fds) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(fds[0]);
      char said = 'f';
      if (::setgroups(0, nullptr) == 0 && ::setgid(account) == 0 && ::setuid(account) == 0) {
        const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        said = fd < 0 ? 'o' : ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 'h' : 'f';
      }
      [[maybe_unused]] const ssize_t n = ::write(fds[1], &said, 1);
      ::pause();
      ::_exit(0);
    }
    ::close(fds[1]);
    char said = 'f';
    if (pid_ > 0 && ::read(fds[0], &said, 1) == 1) {
      outcome_ = said == 'h' ? Outcome::held : said == 'o' ? Outcome::cannotOpen : Outcome::failed;
    }
    ::close(fds[0]);
  }
  ~LockHolder() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  LockHolder(const LockHolder&) = delete;
  LockHolder& operator=(const LockHolder&) = delete;

  Outcome outcome() const { return outcome_; }

private:
  pid_t pid_ = -1;
  Outcome outcome_ = Outcome::failed;
};

// The tool directory root:operators 0750: an account outside the group
// cannot open it, so it cannot take the jobs' lock, and the operator's job
// runs. The same directory 0755 lets that account hold every job up.
TEST(LoginInTerminal, OnlyTheOperatorsCanHoldTheJobsLock) {
  NEED_PRIVATE_ETC(etc);
  const uid_t account = testing::loginAccountId;
  const uid_t outsider = testing::loginAccountId + 1;
  etc.addAccount(testing::loginAccountName, account, account, "/", "/usr/bin/svmenu");
  const std::string lockTaken = "Another job is running in C:\\SAVANTOR; this one was not started.";
  for (const mode_t mode : {0750, 0755}) {
    SCOPED_TRACE(mode == 0750 ? "0750" : "0755");
    Layout layout(account);
    ASSERT_EQ(::chown(layout.tools.c_str(), 0, account), 0);
    ASSERT_EQ(::chmod(layout.tools.c_str(), mode), 0);
    etc.write("svmenu.conf", layout.settings());
    const LockHolder holder(layout.tools, outsider);
    ASSERT_EQ(holder.outcome(), mode == 0750 ? LockHolder::Outcome::cannotOpen : LockHolder::Outcome::held);
    auto session = startLogin(layout, {.runAs = std::make_pair(account, account)});
    ASSERT_TRUE(session->waitForText(22, prompt, patience)) << session->screenText();
    session->send("2");
    if (mode == 0750) {
      ASSERT_TRUE(session->waitUntil([](const testing::EmulatedTerminal& s) { return s.bells() >= 2; }, patience))
          << session->screenText();
      ASSERT_TRUE(session->waitForText(22, prompt, patience)) << session->screenText();
      EXPECT_EQ(layout.calls(), (std::vector<std::string>{"COPY DAILY.SV STARTUP.SV", "BACKUP"}));
    } else {
      ASSERT_TRUE(session->waitForText(12, lockTaken, patience)) << session->screenText();
      session->send("x");
      ASSERT_TRUE(session->waitForText(22, prompt, patience)) << session->screenText();
      EXPECT_TRUE(layout.calls().empty());
    }
    leaveWithFive(*session);
  }
}

}  // namespace
}  // namespace svmenu::login_tests
