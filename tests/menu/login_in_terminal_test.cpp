// svmenu as an account's login, in a pseudo-terminal that leads a session of
// its own, as login and sshd start it: argv[0] "-svmenu" (or -c svmenu), the
// settings of /etc/svmenu.conf, a fresh environment for the job, jobs refused
// where the account can change the tool's files, and the stop and hang-up of
// a session with no shell above it.
//
// The tests that write /etc/svmenu.conf or add an account do it in a private
// mount namespace (private_etc.h) and need root; elsewhere they skip.
#include <grp.h>
#include <langinfo.h>
#include <locale.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <pwd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "posix/login/job_environment.h"
#include "support/host_fixture.h"
#include "support/private_etc.h"
#include "support/pty_session.h"
#include "support/screen_fixtures.h"
#include "svcmd/child_process.h"

namespace svmenu {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::EnvChanges;
using testing::PrivateEtc;
using testing::PtyOptions;
using testing::PtySession;
using testing::TempDirectory;

constexpr std::string_view prompt = " Please choose only from 1 to 5 ";
constexpr std::string_view refusedLine =
    "The job was not started: this account can change files in C:\\SAVANTOR.";
// Root's: it is another account that could change them.
constexpr std::string_view rootsRefusedLine =
    "The job was not started: another account can change files in C:\\SAVANTOR.";
constexpr std::chrono::milliseconds patience{60'000};

#define NEED_PRIVATE_ETC(etc)                                       \
  auto made_##etc = PrivateEtc::make();                             \
  if (auto* why = std::get_if<std::string>(&made_##etc)) GTEST_SKIP() << *why; \
  PrivateEtc& etc = *std::get<std::unique_ptr<PrivateEtc>>(made_##etc)

// The administrator's layout, in a scratch folder that any account can
// search: the programs (copied out of the build tree) in bin/, drive C in
// drive/ with the tool in SAVANTOR, all root's and 0755 (files 0644, the
// tool's commands 0755), STARTUP.SV 0664 in the operators' group (0644 and
// root's where no group is given: root's jobs refuse a setup file that
// another account can write); and a log folder that anyone may write,
// outside drive C, for what the commands did.
struct Layout {
  TempDirectory temp;
  fs::path bin = temp.path() / "bin";
  fs::path drive = temp.path() / "drive";
  fs::path tools = drive / "SAVANTOR";
  fs::path log = temp.path() / "log";
  fs::path svmenu;
  fs::path interpreter = bin / "logcmd";

  explicit Layout(gid_t operators = 0) {
    ::chmod(temp.path().c_str(), 0755);
    svmenu = testing::installProgramsFor(bin);
    fs::create_directories(tools);
    ::chmod(drive.c_str(), 0755);
    ::chmod(tools.c_str(), 0755);
    fs::create_directories(log);
    ::chmod(log.c_str(), 0777);
    for (const char* name : {"FULL.SV", "DAILY.SV", "INCR.SV", "RESTORE.SV"}) {
      testing::writeFile(tools / name, std::string(name) + "\n");
    }
    const mode_t setupMode = operators != 0 ? 0664 : 0644;
    testing::writeFile(tools / "STARTUP.SV", "old\n", setupMode);
    ::chown((tools / "STARTUP.SV").c_str(), 0, operators);
    ::chmod((tools / "STARTUP.SV").c_str(), setupMode);
    tool("BACKUP", "exec /usr/bin/env > '" + (log / "env").string() + "'\n");
    tool("RESTORE", ":\n");
    // Records each command line, then runs it through the real svcmd.
    testing::writeFile(interpreter,
                       "#!/bin/sh\nprintf '%s\\n' \"$2\" >> '" + (log / "calls").string() + "'\nexec '" +
                           (bin / "svcmd").string() + "' \"$@\"\n",
                       0755);
  }

  void tool(const std::string& name, const std::string& body) {
    testing::writeFile(tools / name, "#!/bin/sh\n" + body, 0755);
  }

  std::string settings() const {
    return "# the test's drive and interpreter\nSVMENU_DRIVE_C=" + drive.string() + "\nCOMSPEC=" +
           interpreter.string() + "\n";
  }

  std::vector<std::string> calls() const { return testing::readLines(log / "calls"); }
};

struct LoginStart {
  std::vector<std::string> argv{"-svmenu"};
  EnvChanges environment{};
  std::optional<std::pair<uid_t, gid_t>> runAs{};
  bool controllingTerminal = true;
  std::optional<std::string> input{};
};

std::unique_ptr<PtySession> startLogin(const Layout& layout, LoginStart start = {}) {
  PtyOptions options;
  options.program = layout.svmenu.string();
  options.environment = std::move(start.environment);
  options.runAs = start.runAs;
  options.workingDirectory = "/";
  options.controllingTerminal = start.controllingTerminal;
  options.input = std::move(start.input);
  return PtySession::start(std::move(start.argv), std::move(options));
}

std::map<std::string, std::string> environmentIn(const fs::path& file) {
  std::map<std::string, std::string> entries;
  for (const std::string& line : testing::readLines(file)) {
    const auto equals = line.find('=');
    entries[line.substr(0, equals)] = equals == std::string::npos ? "" : line.substr(equals + 1);
  }
  // The tool's own shell exports its working directory.
  entries.erase("PWD");
  return entries;
}

// 5 at the menu ends it, with status 0.
void leaveWithFive(PtySession& session) {
  session.send("5");
  EXPECT_EQ(session.waitForExit(patience), 0) << session.screenText();
}

bool markedAt(const PtySession& session, int row) { return session.cell(row, 14).character == U'\u221A'; }

// At a login the menu runs the file's drive and interpreter whatever the
// environment says, and the tool sees only the environment built for it.
TEST(LoginInTerminal, TheFilesSettingsAndAFreshEnvironmentReachTheJob) {
  NEED_PRIVATE_ETC(etc);
  Layout layout;
  etc.write("svmenu.conf", layout.settings() + "PATH=/usr/bin:/bin\n", 0644);
  auto session = startLogin(layout, {.environment = {{"COMSPEC", "/bin/false"},
                                                     {"SVMENU_DRIVE_C", "/nonexistent"},
                                                     {"PATH", "/nonexistent:/usr/bin:/bin"},
                                                     {"LD_LIBRARY_PATH", "/nonexistent"},
                                                     {"TERMINFO", "/nonexistent"},
                                                     {"SVMENU_TEST_OWN", "mine"},
                                                     {"LC_TIME", "../../tmp/x"},
                                                     {"LC_MESSAGES", "/tmp/x"},
                                                     {"TZ", "Europe/Paris"}}});
  ASSERT_TRUE(session->waitForText(22, prompt, patience)) << session->screenText();
  session->send("1");
  ASSERT_TRUE(session->waitUntil([](const testing::EmulatedTerminal& s) { return s.bells() >= 2; }, patience))
      << session->screenText();
  ASSERT_TRUE(session->waitForText(22, prompt, patience)) << session->screenText();
  EXPECT_TRUE(markedAt(*session, 9));
  EXPECT_EQ(layout.calls(), (std::vector<std::string>{"COPY FULL.SV STARTUP.SV", "BACKUP"}));
  EXPECT_EQ(testing::readFile(layout.tools / "STARTUP.SV"), "FULL.SV\n");
  const passwd* root = ::getpwuid(0);
  ASSERT_NE(root, nullptr);
  const std::map<std::string, std::string> expected{
      {"HOME", root->pw_dir},
      {"USER", root->pw_name},
      {"LOGNAME", root->pw_name},
      {"SHELL", root->pw_shell},
      {"PATH", "/usr/bin:/bin"},
      {"COMSPEC", layout.interpreter.string()},
      {"SVMENU_DRIVE_C", layout.drive.string()},
      {"TERM", "xterm-256color"},
      {"LANG", "C.UTF-8"},
      {"LC_ALL", "C.UTF-8"},
      {"TZ", "Europe/Paris"},
  };
  EXPECT_EQ(environmentIn(layout.log / "env"), expected);
  leaveWithFive(*session);
}

// The menu's own locale is the one it was started with, whatever a job's
// environment leaves out: a UTF-8 locale named with ".." in it (C library
// takes it without its unknown modifier) is no locale name to a job, and
// still gives the menu its UTF-8 glyphs.
TEST(LoginInTerminal, TheMenusOwnLocaleIsTheOneItWasStartedWith) {
  NEED_PRIVATE_ETC(etc);
  const std::string locale = "C.UTF-8@x..y";
  ASSERT_FALSE(namesLocale(locale));
  const locale_t loaded = ::newlocale(LC_CTYPE_MASK, locale.c_str(), static_cast<locale_t>(nullptr));
  ASSERT_NE(loaded, static_cast<locale_t>(nullptr));
  const std::string codeset = ::nl_langinfo_l(CODESET, loaded);
  ::freelocale(loaded);
  ASSERT_EQ(codeset, "UTF-8");

  Layout layout;
  etc.write("svmenu.conf", layout.settings());
  auto session =
      startLogin(layout, {.environment = {{"LANG", locale}, {"LC_ALL", locale}, {"LC_CTYPE", std::nullopt}}});
  ASSERT_TRUE(session->waitForText(22, prompt, patience)) << session->screenText();
  ASSERT_TRUE(session->waitUntilQuiet(150ms));
  EXPECT_EQ(session->differences(testing::menuAtThePrompt(testing::unmarkedGlyphs, testing::unmarkedColours)), "")
      << session->screenText();
  // The job's environment has neither.
  session->send("1");
  ASSERT_TRUE(session->waitUntil([](const testing::EmulatedTerminal& s) { return s.bells() >= 2; }, patience))
      << session->screenText();
  const auto seen = environmentIn(layout.log / "env");
  EXPECT_FALSE(seen.contains("LANG"));
  EXPECT_FALSE(seen.contains("LC_ALL"));
  ASSERT_TRUE(session->waitForText(22, prompt, patience)) << session->screenText();
  leaveWithFive(*session);
}

// The terminal's description at a login comes from the system's database,
// not from one the account's environment points to: an entry for the same
// TERM that cannot move the cursor, in TERMINFO, TERMINFO_DIRS or under
// HOME, would have the menu refuse the terminal.
TEST(LoginInTerminal, TheTerminalsDescriptionIsNeverTheAccountsOwn) {
  NEED_PRIVATE_ETC(etc);
  Layout layout;
  etc.write("svmenu.conf", layout.settings());
  TempDirectory own;
  testing::writeFile(own.path() / "entry.src", "xterm-256color|an entry that cannot move the cursor,\n\tcols#80, lines#25,\n");
  for (const fs::path& database : {own.path() / "terminfo", own.path() / "home/.terminfo"}) {
    fs::create_directories(database);
    const std::string compile = "tic -o '" + database.string() + "' '" + (own.path() / "entry.src").string() + "'";
    ASSERT_EQ(std::system(compile.c_str()), 0) << compile;
  }
  auto session = startLogin(layout, {.environment = {{"TERMINFO", (own.path() / "terminfo").string()},
                                                     {"TERMINFO_DIRS", (own.path() / "terminfo").string()},
                                                     {"HOME", (own.path() / "home").string()}}});
  ASSERT_TRUE(session->waitForText(22, prompt, patience)) << session->screenText();
  leaveWithFive(*session);
}

// Outside a login the environment wins, then /etc/svmenu.conf, then the
// defaults: the file sets drive C and the interpreter for every user.
TEST(LoginInTerminal, OutsideALoginTheEnvironmentWinsThenTheFile) {
  NEED_PRIVATE_ETC(etc);
  Layout layout;
  Layout other;
  etc.write("svmenu.conf", layout.settings());
  struct Case {
    const char* title;
    EnvChanges environment;
    const Layout& ran;
  };
  const Case cases[] = {
      {"the file's drive and interpreter", {{"SVMENU_DRIVE_C", std::nullopt}, {"COMSPEC", std::nullopt}}, layout},
      {"an empty drive is no drive", {{"SVMENU_DRIVE_C", ""}, {"COMSPEC", std::nullopt}}, layout},
      {"the environment's", {{"SVMENU_DRIVE_C", other.drive.string()}, {"COMSPEC", other.interpreter.string()}},
       other},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    fs::remove(layout.log / "calls");
    fs::remove(other.log / "calls");
    auto session = startLogin(layout, {.argv = {"svmenu"}, .environment = c.environment});
    ASSERT_TRUE(session->waitForText(22, prompt, patience)) << session->screenText();
    session->send("3");
    ASSERT_TRUE(session->waitUntil([](const testing::EmulatedTerminal& s) { return s.bells() >= 2; }, patience))
        << session->screenText();
    leaveWithFive(*session);
    EXPECT_EQ(c.ran.calls(), (std::vector<std::string>{"COPY INCR.SV STARTUP.SV", "BACKUP"}));
    EXPECT_EQ(testing::readFile(c.ran.tools / "STARTUP.SV"), "INCR.SV\n");
  }
  // No login: the menu's environment, file values added, reaches the tool.
  const auto seen = environmentIn(layout.log / "env");
  ASSERT_TRUE(seen.contains("SVMENU_DRIVE_C"));
  EXPECT_EQ(seen.at("SVMENU_DRIVE_C"), layout.drive.string());
}

// A file the menu must not trust stops the login before anything is drawn:
// one line on standard error that names the file, the line and the fault.
TEST(LoginInTerminal, AFileTheMenuCannotTrustStopsTheLogin) {
  NEED_PRIVATE_ETC(etc);
  struct Case {
    const char* title;
    std::string contents;
    mode_t mode;
    uid_t owner;
    std::string line;
  };
  const Case cases[] = {
      {"not root's", "PATH=/usr/bin\n", 0644, 1, "svmenu: /etc/svmenu.conf: not owned by root"},
      {"writable by the group", "PATH=/usr/bin\n", 0664, 0, "svmenu: /etc/svmenu.conf: writable by group or others"},
      {"writable by others", "PATH=/usr/bin\n", 0646, 0, "svmenu: /etc/svmenu.conf: writable by group or others"},
      {"an unknown name", "# drive\nSVMENU_DRIVE=/srv\n", 0644, 0,
       "svmenu: /etc/svmenu.conf: line 2: unknown name 'SVMENU_DRIVE'"},
      {"a malformed line", "\nCOMSPEC /bin/sh\n", 0644, 0, "svmenu: /etc/svmenu.conf: line 2: not a NAME=value line"},
      // Values that cannot work, refused before the operator meets them.
      {"a relative drive", "SVMENU_DRIVE_C=srv/dos/c\n", 0644, 0,
       "svmenu: /etc/svmenu.conf: line 1: SVMENU_DRIVE_C=srv/dos/c: a relative path"},
      {"a drive that is not there", "PATH=/bin\nSVMENU_DRIVE_C=/nonexistent\n", 0644, 0,
       "svmenu: /etc/svmenu.conf: line 2: SVMENU_DRIVE_C=/nonexistent: no such directory"},
      {"a remark left after the interpreter", "COMSPEC=/bin/sh  (the default)\n", 0644, 0,
       "svmenu: /etc/svmenu.conf: line 1: COMSPEC=/bin/sh  (the default): no such file"},
      {"an interpreter that is no program", "COMSPEC=/etc/passwd\n", 0644, 0,
       "svmenu: /etc/svmenu.conf: line 1: COMSPEC=/etc/passwd: not an executable file"},
  };
  Layout layout;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    etc.write("svmenu.conf", c.contents, c.mode);
    ASSERT_EQ(::chown("/etc/svmenu.conf", c.owner, 0), 0);
    ASSERT_EQ(::chmod("/etc/svmenu.conf", c.mode), 0);
    auto session = startLogin(layout);
    EXPECT_EQ(session->waitForExit(patience), 1) << session->screenText();
    EXPECT_EQ(session->rowText(1).substr(0, c.line.size()), c.line) << session->screenText();
    EXPECT_EQ(session->rowText(22).find(prompt), std::string::npos);
  }
  EXPECT_TRUE(layout.calls().empty());
}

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

// No shell is there to resume a stopped login: Ctrl+Z stops nothing, at the
// menu or during a job, in the session of its own that login and sshd give
// it, and in a process group that a parent could see stopped (su -) too.
TEST(LoginInTerminal, CtrlZNeverStopsTheMenuOrTheJob) {
  NEED_PRIVATE_ETC(etc);
  for (const bool ownSession : {true, false}) {
    SCOPED_TRACE(ownSession ? "a session of its own" : "a process group in another session");
    Layout layout;
    layout.tool("BACKUP", "echo 'waiting for a line'\nread line\necho \"got $line\" >> '" +
                              (layout.log / "calls").string() + "'\n");
    etc.write("svmenu.conf", layout.settings());
    auto session = startLogin(layout, {.controllingTerminal = ownSession});
    // The stop key as the terminal sends it; without a controlling terminal
    // the signal it would raise, to the whole process group.
    const auto stopKey = [&] {
      if (ownSession) {
        session->send("\x1a");
      } else {
        session->signalGroup(SIGTSTP);
      }
    };
    ASSERT_TRUE(session->waitForText(22, prompt, patience)) << session->screenText();
    stopKey();
    session->send("1");
    ASSERT_TRUE(session->waitForText(1, "waiting for a line", patience)) << session->screenText();
    stopKey();
    session->send("go\r");
    ASSERT_TRUE(session->waitUntil([](const testing::EmulatedTerminal& s) { return s.bells() >= 2; }, patience))
        << session->screenText();
    ASSERT_TRUE(session->waitForText(22, prompt, patience)) << session->screenText();
    EXPECT_EQ(layout.calls(), (std::vector<std::string>{"COPY FULL.SV STARTUP.SV", "BACKUP", "got go"}));
    stopKey();
    leaveWithFive(*session);
  }
}

// A hang-up during a job at a login: the tool's command finishes, nothing
// more starts, and the menu ends with 128 + SIGHUP.
TEST(LoginInTerminal, AHangUpDuringAJobLetsTheCommandFinish) {
  NEED_PRIVATE_ETC(etc);
  Layout layout;
  const std::string calls = (layout.log / "calls").string();
  testing::writeFile(layout.interpreter,
                     "#!/bin/sh\nprintf '%s\\n' \"$2\" >> '" + calls + "'\ncase \"$2\" in BACKUP) kill -HUP $PPID; " +
                         "sleep 0.3;; esac\nprintf 'ended %s\\n' \"$2\" >> '" + calls + "'\n",
                     0755);
  etc.write("svmenu.conf", layout.settings());
  auto session = startLogin(layout);
  ASSERT_TRUE(session->waitForText(22, prompt, patience)) << session->screenText();
  session->send("1");
  EXPECT_EQ(session->waitForExit(patience), 128 + SIGHUP) << session->screenText();
  EXPECT_EQ(layout.calls(), (std::vector<std::string>{"COPY FULL.SV STARTUP.SV", "ended COPY FULL.SV STARTUP.SV",
                                                      "BACKUP", "ended BACKUP"}));
  ASSERT_TRUE(session->mode().has_value());
  EXPECT_TRUE(testing::sameMode(*session->mode(), session->modeBefore())) << testing::describeMode(*session->mode());
}

}  // namespace
}  // namespace svmenu
