// The check's lines for a settings file other than /etc/svmenu.conf: where
// each setting came from names the file that was read, as the host's own
// reports do (a fatal error's host detail).
#include "posix/login/setup_check.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>

#include "posix/login/settings_file.h"
#include "posix/own_executable_path.h"
#include "support/host_fixture.h"

namespace svmenu {
namespace {

namespace fs = std::filesystem;

TEST(SetupCheck, WhereASettingCameFromNamesTheFileThatWasRead) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root for a settings file of root's";
  testing::TempDirectory temp;
  fs::create_directories(temp / "drive");
  const std::string file = (temp / "menu.conf").string();
  testing::writeFile(file, "# drive C\nSVMENU_DRIVE_C=" + (temp / "drive").string() + "\nPATH=/usr/bin\n", 0644);
  const ToolLayout layout{"C:\\SAVANTOR", {"FULL.SV"}, "STARTUP.SV", {"BACKUP"}};
  const CheckedStart start{AccountEntry{"root", "/root", "/bin/sh"}, true, false};
  const std::vector<CheckLine> lines = checkSetup(layout, start, {}, file, ownExecutablePath());
  for (const std::string& expected :
       {"ok: SVMENU_DRIVE_C is " + (temp / "drive").string() + ", from " + file + " line 2",
        "ok: PATH is /usr/bin, from " + file + " line 3"}) {
    EXPECT_NE(std::find(lines.begin(), lines.end(), CheckLine{Verdict::ok, expected.substr(4)}), lines.end())
        << expected;
  }
  // And the menu's own report of a setting, from the same reading.
  const SettingsRead read = readSettingsFile(file);
  ASSERT_TRUE(std::holds_alternative<FileSettings>(read));
  EXPECT_EQ(driveCSource(*std::get<FileSettings>(read).driveC),
            "drive C: from SVMENU_DRIVE_C in " + file + " line 2");
}

}  // namespace
}  // namespace svmenu
