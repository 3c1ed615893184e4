// What a login takes from where: the settings of /etc/svmenu.conf and a
// fresh environment for the job, the menu's own locale, the system's
// terminal description, the environment outside a login, and a settings
// file the menu cannot trust (login_in_terminal.h has the layout).
#include <langinfo.h>
#include <locale.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "menu/login_in_terminal.h"
#include "posix/login/job_environment.h"
#include "support/screen_fixtures.h"

namespace svmenu::login_tests {
namespace {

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

}  // namespace
}  // namespace svmenu::login_tests
