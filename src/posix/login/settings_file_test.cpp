#include "posix/login/settings_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "posix/login/settings_order.h"
#include "support/host_fixture.h"

namespace svmenu {
namespace {

FileSettings settingsOf(std::optional<std::string> drive, std::optional<std::string> comspec,
                        std::optional<std::string> path) {
  return {std::move(drive), std::move(comspec), std::move(path)};
}

TEST(SettingsFile, LinesCommentsAndFaults) {
  struct Case {
    const char* title;
    std::string text;
    SettingsRead expected;
  };
  const auto fault = [](const std::string& what) { return SettingsFault{"svmenu: /etc/svmenu.conf: " + what}; };
  const Case cases[] = {
      {"empty", "", FileSettings{}},
      {"comments and blanks only", "# SVMENU_DRIVE_C=/srv\n\n   \t\n  # COMSPEC=x\n", FileSettings{}},
      {"every name", "SVMENU_DRIVE_C=/srv/dos/c\nCOMSPEC=C:\\BIN\\CMD\nPATH=/opt/tool/bin:/usr/bin\n",
       settingsOf("/srv/dos/c", "C:\\BIN\\CMD", "/opt/tool/bin:/usr/bin")},
      {"blanks around the line, a CR line end", "  SVMENU_DRIVE_C=/srv \r\n", settingsOf("/srv", {}, {})},
      {"the value as it stands", "COMSPEC=\"/a b\"=c\n", settingsOf({}, "\"/a b\"=c", {})},
      {"no line end at the end", "PATH=/bin", settingsOf({}, {}, "/bin")},
      {"the last of two counts", "PATH=/a\nPATH=/b\n", settingsOf({}, {}, "/b")},
      {"an empty value is the default", "PATH=/a\nPATH=\n", FileSettings{}},
      {"an unknown name", "# x\n\nHOME=/root\n", fault("line 3: unknown name 'HOME'")},
      {"a name in another case", "comspec=/bin/sh\n", fault("line 1: unknown name 'comspec'")},
      {"blanks inside the name", "PATH =/bin\n", fault("line 1: unknown name 'PATH '")},
      {"no '='", "PATH /bin\n", fault("line 1: not a NAME=value line")},
      {"no name", "=/bin\n", fault("line 1: not a NAME=value line")},
      {"a NUL byte", std::string("PATH=/bin\0x\n", 12), fault("line 1: a NUL byte")},
      {"a fault after good lines", "PATH=/bin\nexport PATH\n", fault("line 2: not a NAME=value line")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    EXPECT_EQ(parseSettings(c.text, "/etc/svmenu.conf"), c.expected);
  }
}

// The file itself: missing, the defaults; it must be root's, not writable by
// group or others, and a regular file.
TEST(SettingsFile, OwnerModeAndKindOfTheFile) {
  testing::TempDirectory temp;
  const std::string path = (temp / "svmenu.conf").string();
  EXPECT_EQ(readSettingsFile(path), SettingsRead(FileSettings{}));

  testing::writeFile(path, "PATH=/bin\n", 0644);
  if (::geteuid() != 0) {
    EXPECT_EQ(readSettingsFile(path), SettingsRead(SettingsFault{"svmenu: " + path + ": not owned by root"}));
    GTEST_SKIP() << "needs root for a file of root's";
  }
  EXPECT_EQ(readSettingsFile(path), SettingsRead(settingsOf({}, {}, "/bin")));
  for (const mode_t mode : {0600, 0444, 0640}) {
    ::chmod(path.c_str(), mode);
    EXPECT_EQ(readSettingsFile(path), SettingsRead(settingsOf({}, {}, "/bin"))) << mode;
  }
  for (const mode_t mode : {0664, 0646, 0666, 0622}) {
    ::chmod(path.c_str(), mode);
    EXPECT_EQ(readSettingsFile(path), SettingsRead(SettingsFault{"svmenu: " + path + ": writable by group or others"}))
        << mode;
  }
  ::chmod(path.c_str(), 0644);
  ASSERT_EQ(::chown(path.c_str(), 1, 0), 0);
  EXPECT_EQ(readSettingsFile(path), SettingsRead(SettingsFault{"svmenu: " + path + ": not owned by root"}));
  ASSERT_EQ(::chown(path.c_str(), 0, 1), 0);  // another group, not writable by it: good
  EXPECT_EQ(readSettingsFile(path), SettingsRead(settingsOf({}, {}, "/bin")));

  const std::string directory = (temp / "conf.d").string();
  ::mkdir(directory.c_str(), 0755);
  EXPECT_EQ(readSettingsFile(directory), SettingsRead(SettingsFault{"svmenu: " + directory + ": not a regular file"}));
  testing::writeFile(temp / "bad.conf", "PATH=/bin\nX=1\n", 0644);
  EXPECT_EQ(readSettingsFile((temp / "bad.conf").string()),
            SettingsRead(SettingsFault{"svmenu: " + (temp / "bad.conf").string() + ": line 2: unknown name 'X'"}));
}

// Where each setting comes from: at a login the file, then the defaults, the
// environment never; outside a login the environment, then the file, then
// the defaults.
TEST(MenuSettings, ALoginReadsTheFileAndOthersTheEnvironmentFirst) {
  struct Case {
    const char* title;
    bool login;
    FileSettings file;
    std::vector<std::string> environment;
    MenuSettings expected;
  };
  const std::vector<std::string> everything{"SVMENU_DRIVE_C=/env/c", "COMSPEC=/env/cmd", "PATH=/env/bin"};
  const FileSettings file = settingsOf("/file/c", "/file/cmd", "/file/bin");
  const Case cases[] = {
      {"a login without the file", true, {}, everything, {true, "/", {}, "/usr/bin:/bin"}},
      {"a login with the file", true, file, everything, {true, "/file/c", "/file/cmd", "/file/bin"}},
      {"a login with part of the file", true, settingsOf({}, "/file/cmd", {}), {},
       {true, "/", "/file/cmd", "/usr/bin:/bin"}},
      {"no login, the environment wins", false, file, everything, {false, "/env/c", "/env/cmd", "/env/bin"}},
      {"no login, the file fills in", false, file, {"PATH=/env/bin"}, {false, "/file/c", "/file/cmd", "/env/bin"}},
      {"no login, an empty drive is no drive", false, file, {"SVMENU_DRIVE_C="}, {false, "/file/c", "/file/cmd", "/file/bin"}},
      {"no login, an empty COMSPEC counts", false, file, {"COMSPEC="}, {false, "/file/c", "", "/file/bin"}},
      {"no login, the first entry counts", false, {}, {"COMSPEC=/a", "COMSPEC=/b"}, {false, "/", "/a", {}}},
      {"no login, nothing: the defaults", false, {}, {"HOME=/root"}, {false, "/", {}, {}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    EXPECT_EQ(resolveSettings(c.login, c.file, c.environment), c.expected);
  }
}

}  // namespace
}  // namespace svmenu
