#include "posix/login/job_environment.h"

#include <gtest/gtest.h>

namespace svmenu {
namespace {

TEST(JobEnvironment, OnlyTheAccountsTheSettingsTheTerminalAndLocales) {
  const MenuSettings settings{{"/srv/dos/c"}, {}, Setting{"/usr/bin:/bin"}};
  const AccountEntry account{"operator", "/home/operator", "/usr/bin/svmenu"};
  const std::vector<std::string> environment{
      "HOME=/tmp/elsewhere", "LD_PRELOAD=/tmp/x.so", "LD_LIBRARY_PATH=/tmp", "TERMINFO=/tmp/terminfo",
      "TERM=xterm-256color", "TERM=vt100",          "COMSPEC=/usr/bin/vi",  "PATH=/tmp/bin",
      "LANG=de_DE.UTF-8",    "LC_TIME=../../tmp/x", "LC_CTYPE=/tmp/locale", "LC_MESSAGES=C",
      "TZ=Europe/Berlin",    "MINE=1",              "SVMENU_DRIVE_C=/tmp",  "=odd",
  };
  EXPECT_EQ(jobEnvironment(settings, account, "/usr/bin/svcmd", environment),
            (std::vector<std::string>{
                "HOME=/home/operator", "USER=operator", "LOGNAME=operator", "SHELL=/usr/bin/svmenu",
                "PATH=/usr/bin:/bin", "COMSPEC=/usr/bin/svcmd", "SVMENU_DRIVE_C=/srv/dos/c",
                "TERM=xterm-256color", "LANG=de_DE.UTF-8", "LC_MESSAGES=C", "TZ=Europe/Berlin"}));
  // The file's interpreter as it stands, and no passwd entry: no HOME and the like.
  const MenuSettings named{{"/"}, Setting{"C:\\BIN\\CMD"}, Setting{"/usr/bin:/bin"}};
  EXPECT_EQ(jobEnvironment(named, std::nullopt, "/usr/bin/svcmd", {}),
            (std::vector<std::string>{"PATH=/usr/bin:/bin", "COMSPEC=C:\\BIN\\CMD", "SVMENU_DRIVE_C=/"}));
}

// TERM goes to the job only as a terminal type's name; otherwise the job
// gets none (not the second TERM either: the first entry of a name counts).
TEST(JobEnvironment, TheTerminalTypeIsANameOfLettersDigitsAndFourSigns) {
  const struct {
    std::string value;
    bool type;
  } cases[] = {
      {"xterm-256color", true},
      {"tmux-256color", true},
      {"rxvt-unicode", true},
      {"xterm+256color", true},
      {"att5420_2", true},
      {"vt100.x", true},
      {"9term", true},
      {std::string(64, 'x'), true},
      {"", false},
      {std::string(65, 'x'), false},
      {"xterm\x1b]0;owned\x07", false},
      {"xterm\n", false},
      {"xterm-256color ", false},
      {"x term", false},
      {"../../tmp/x", false},
      {"/tmp/terminfo/x", false},
      {"xterm;id", false},
      {"xterm$(id)", false},
      {"caf\xc3\xa9", false},
      {"xterm\x9b", false},
  };
  for (const auto& c : cases) EXPECT_EQ(namesTerminalType(c.value), c.type) << c.value;

  const MenuSettings settings{{"/srv/dos/c"}, {}, Setting{"/usr/bin:/bin"}};
  const std::vector<std::string> environment{"TERM=xterm\x1b[2J", "TERM=vt100", "LANG=C.UTF-8"};
  EXPECT_EQ(jobEnvironment(settings, std::nullopt, "/usr/bin/svcmd", environment),
            (std::vector<std::string>{"PATH=/usr/bin:/bin", "COMSPEC=/usr/bin/svcmd", "SVMENU_DRIVE_C=/srv/dos/c",
                                      "LANG=C.UTF-8"}));
  EXPECT_EQ(terminalTypeLeftOut(environment), std::optional<std::string>("xterm\x1b[2J"));
  EXPECT_EQ(terminalTypeLeftOut({"TERM=vt100", "TERM=x\x01"}), std::nullopt);
  EXPECT_EQ(terminalTypeLeftOut({"LANG=C"}), std::nullopt);
  EXPECT_EQ(terminalTypeLeftOut({"TERM="}), std::optional<std::string>(""));
}

TEST(JobEnvironment, ALocaleIsANameNotAFile) {
  const struct {
    const char* value;
    bool locale;
  } cases[] = {
      {"C", true},
      {"C.UTF-8", true},
      {"en_GB.UTF-8@euro", true},
      {"de_DE.UTF-8", true},
      {"", true},
      // The C library loads a value with a '/' in it as a path.
      {"/usr/lib/locale/C.utf8", false},
      {"/tmp/x", false},
      {"tmp/x", false},
      {"Europe/Paris", false},
      {"C.UTF-8/", false},
      // A leading ':' is a search path to it.
      {":C.UTF-8", false},
      {":", false},
      // ".." anywhere, a path's or not.
      {"../x", false},
      {"a..b", false},
      {"C.UTF-8@x..y", false},
      {"..", false},
  };
  for (const auto& c : cases) EXPECT_EQ(namesLocale(c.value), c.locale) << c.value;
}

TEST(JobEnvironment, AZoneIsANameOrARuleNotAFile) {
  const struct {
    const char* value;
    bool zone;
  } cases[] = {
      {"Europe/Berlin", true},
      {"America/Argentina/Buenos_Aires", true},
      {"UTC", true},
      {"UTC0", true},
      {"CET-1CEST,M3.5.0,M10.5.0/3", true},
      {"", true},
      // A leading ':' or '/' is a zone file's path to the C library.
      {":Europe/Paris", false},
      {":/etc/localtime", false},
      {":", false},
      {"/etc/localtime", false},
      {"/tmp/x", false},
      // A name with ".." in it leaves the zone directory.
      {"../../tmp/x", false},
      {"Europe/../../tmp", false},
      {"a..b", false},
  };
  for (const auto& c : cases) EXPECT_EQ(namesZone(c.value), c.zone) << c.value;
}

// Each rule for its own names: a zone name is no locale, and a locale that
// a zone rule would take is still refused as a locale.
TEST(JobEnvironment, LocalesAndTheZoneEachByTheirOwnRule) {
  const MenuSettings settings{{"/"}, {}, {}};
  const std::vector<std::string> environment{
      "LANG=Europe/Berlin", "LC_TIME=:C.UTF-8", "LC_CTYPE=C.UTF-8@x..y", "LC_MESSAGES=C.UTF-8",
      "LC_ALL=/tmp/locale", "TZ=:/tmp/zone",     "LC_NUMERIC=de_DE.UTF-8",
  };
  EXPECT_EQ(jobEnvironment(settings, std::nullopt, "", environment),
            (std::vector<std::string>{"SVMENU_DRIVE_C=/", "LC_MESSAGES=C.UTF-8", "LC_NUMERIC=de_DE.UTF-8"}));
  for (const char* zone : {"TZ=Europe/Berlin", "TZ=UTC0"}) {
    EXPECT_EQ(jobEnvironment(settings, std::nullopt, "", {zone}),
              (std::vector<std::string>{"SVMENU_DRIVE_C=/", zone}));
  }
  for (const char* zone : {"TZ=:Europe/Berlin", "TZ=/etc/localtime", "TZ=Europe/../../tmp/zone"}) {
    EXPECT_EQ(jobEnvironment(settings, std::nullopt, "", {zone}), (std::vector<std::string>{"SVMENU_DRIVE_C=/"}))
        << zone;
  }
}

}  // namespace
}  // namespace svmenu
