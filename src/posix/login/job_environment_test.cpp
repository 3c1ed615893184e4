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

TEST(JobEnvironment, ALocaleOrZoneIsANameNotAFile) {
  for (const char* value : {"C", "C.UTF-8", "en_GB.UTF-8@euro", "Europe/Paris", ":Europe/Paris", "UTC0", ""}) {
    EXPECT_TRUE(namesLocaleOrZone(value)) << value;
  }
  for (const char* value : {"/etc/localtime", "/tmp/x", "../x", "Europe/../../tmp", "a..b"}) {
    EXPECT_FALSE(namesLocaleOrZone(value)) << value;
  }
}

}  // namespace
}  // namespace svmenu
