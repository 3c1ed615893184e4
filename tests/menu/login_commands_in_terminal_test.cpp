// The ways into a login other than the menu itself: `svmenu -c` with any
// other command, su with a shell of its own, sshd's ForceCommand of the menu,
// and a login without a terminal (login_in_terminal.h has the layout).
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "menu/login_in_terminal.h"
#include "svcmd/child_process.h"

namespace svmenu::login_tests {
namespace {

// `ssh operator@host ls` runs `svmenu -c ls`: nothing runs, and it says why.
TEST(LoginInTerminal, AnyOtherCommandRunsNothing) {
  TempDirectory temp;
  const fs::path witness = temp.path() / "ran";
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"-c", "ls"}, {"-c", "touch " + witness.string()}, {"-c", "svmenu", "extra"},
        {"-c"}, {"-c", "svmenu --help"}}) {
    testing::ChildRun run;
    run.arguments = {SVMENU_BINARY};
    run.arguments.insert(run.arguments.end(), arguments.begin(), arguments.end());
    run.directory = temp.path();
    const testing::ChildResult result = testing::runChild(run);
    EXPECT_EQ(result.exitStatus(), 2) << arguments.back();
    EXPECT_EQ(result.err, "svmenu: this account's login is the backup menu; it runs no commands\n");
    EXPECT_EQ(result.out, "");
  }
  EXPECT_FALSE(fs::exists(witness));
}

// Another local account that knows the operator's password gets no shell
// through su: su honours -s only for an account whose login shell is in
// /etc/shells, and svmenu is not there, so su runs the menu with `-c id`,
// which runs nothing. Listed there, -s would give the shell: the last case
// shows what keeping it out prevents.
TEST(LoginInTerminal, SuGivesNoShellToAnAccountThatKnowsThePassword) {
  NEED_PRIVATE_ETC(etc);
  if (!fs::exists("/etc/pam.d/su")) GTEST_SKIP() << "su has no PAM set-up here (/etc/pam.d/su)";
  if (::access("/usr/bin/su", X_OK) != 0 && ::access("/bin/su", X_OK) != 0) GTEST_SKIP() << "no su";
  const std::string su = ::access("/usr/bin/su", X_OK) == 0 ? "/usr/bin/su" : "/bin/su";
  struct stat suInfo {};
  if (::stat(su.c_str(), &suInfo) != 0 || suInfo.st_uid != 0 || (suInfo.st_mode & S_ISUID) == 0) {
    GTEST_SKIP() << su << " is not set-uid root, so another account cannot run it";
  }
  constexpr const char* password = "operators-password";
  // openssl passwd -6 -salt svmenutestsalt operators-password
  constexpr const char* hash =
      "$6$svmenutestsalt$ta0GmidVWbhY8E/s9UwD/3EZMcHm1Kg0X1YXqsxu3SI6X.WF3KHcZoVDu9lGmaE6qYG3w5gUPeHJOkv2vOzDO.";
  const uid_t operatorId = testing::loginAccountId;
  const uid_t otherId = testing::loginAccountId + 1;
  Layout layout;
  etc.addAccount(testing::loginAccountName, operatorId, operatorId, "/", layout.svmenu.string());
  etc.addAccount("svmother", otherId, otherId, "/", "/bin/sh");
  etc.setPasswordHash(testing::loginAccountName, hash);
  etc.setPasswordHash("svmother", hash);
  etc.write("svmenu.conf", layout.settings());
  const std::string refusal = "svmenu: this account's login is the backup menu; it runs no commands";
  const std::string ranId = "uid=" + std::to_string(operatorId) + "(" + testing::loginAccountName + ")";
  struct Case {
    const char* title;
    std::vector<std::string> argv;
    bool listed;  // the menu in /etc/shells
    bool shell;   // whether `id` ran as the operator
  };
  const Case cases[] = {
      {"su -s /bin/sh", {su, "-s", "/bin/sh", testing::loginAccountName, "-c", "id"}, false, false},
      {"su -c id", {su, testing::loginAccountName, "-c", "id"}, false, false},
      {"su -s /bin/sh, the menu in /etc/shells", {su, "-s", "/bin/sh", testing::loginAccountName, "-c", "id"}, true,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    if (c.listed) etc.appendLine("shells", layout.svmenu.string());
    PtyOptions options;
    options.runAs = std::make_pair(otherId, otherId);
    options.workingDirectory = "/";
    auto session = PtySession::start(c.argv, std::move(options));
    ASSERT_TRUE(session->waitUntil(testing::anyRowShows("Password:"), patience)) << session->screenText();
    session->send(std::string(password) + "\r");
    const auto status = session->waitForExit(patience);
    const std::string said = session->output();
    if (c.shell) {
      EXPECT_EQ(status, 0) << said;
      EXPECT_NE(said.find(ranId), std::string::npos) << said;
    } else {
      EXPECT_EQ(status, 2) << said;
      EXPECT_EQ(said.find("uid="), std::string::npos) << said;
      EXPECT_NE(said.find(refusal), std::string::npos) << said;
    }
  }
  EXPECT_TRUE(layout.calls().empty());
}

// sshd's ForceCommand with this login shell: `svmenu -c svmenu` or `-c` with
// the program's own path is the menu, as a login: the environment's drive is
// not read.
TEST(LoginInTerminal, MinusCWithTheMenuItselfIsALogin) {
  NEED_PRIVATE_ETC(etc);
  Layout layout;
  etc.remove("svmenu.conf");
  for (const std::string& command : {std::string("svmenu"), layout.svmenu.string()}) {
    SCOPED_TRACE(command);
    auto session = startLogin(layout, {.argv = {"svmenu", "-c", command},
                                       .environment = {{"SVMENU_DRIVE_C", layout.drive.string()},
                                                       {"COMSPEC", layout.interpreter.string()}}});
    ASSERT_TRUE(session->waitForText(22, prompt, patience)) << session->screenText();
    // Drive C is "/" at a login without the file (no C:\SAVANTOR there),
    // and the environment's is not read.
    session->send("1");
    EXPECT_TRUE(session->waitUntil(testing::anyRowShows("Path not found"), patience)) << session->screenText();
  }
  EXPECT_TRUE(layout.calls().empty());
}

// A login without a terminal (ssh -T, an sftp client) reads nothing.
TEST(LoginInTerminal, ALoginWithoutATerminalReadsNothing) {
  const std::string line = "svmenu: this account's login is the backup menu; it needs a terminal";
  TempDirectory temp;
  // Standard output a file, standard input /dev/null.
  testing::ChildRun run;
  run.arguments = {SVMENU_BINARY, "-c", "svmenu"};
  run.directory = temp.path();
  const testing::ChildResult result = testing::runChild(run);
  EXPECT_EQ(result.exitStatus(), 2);
  EXPECT_EQ(result.err, line + "\n");
  EXPECT_EQ(result.out, "");

  // Standard input a pipe that holds "1", on a terminal; with the file's
  // interpreter there to run a job if one started.
  auto made = PrivateEtc::make();
  Layout layout;
  if (auto* etc = std::get_if<std::unique_ptr<PrivateEtc>>(&made)) (*etc)->write("svmenu.conf", layout.settings());
  auto session = startLogin(layout, {.input = "1"});
  EXPECT_EQ(session->waitForExit(patience), 2) << session->screenText();
  EXPECT_EQ(session->rowText(1).substr(0, line.size()), line) << session->screenText();
  EXPECT_TRUE(layout.calls().empty());
}

}  // namespace
}  // namespace svmenu::login_tests
