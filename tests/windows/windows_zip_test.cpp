// The Windows zip as its user meets it: unpacked, its SAVANTOR folder copied
// to C:\, and the svmenu.exe of the zip started there, under wine in a
// pseudo-terminal (as tests/windows/menu_under_wine_test.cpp runs it). Job 1
// runs the sample's BACKUP.BAT through wine's cmd.exe, which shows the setup
// the menu put in place and waits for a key; then 5 ends the menu.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "support/host_fixture.h"
#include "support/pty_session.h"
#include "support/wine_tool_fixture.h"

namespace svmenu::testing {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr std::chrono::milliseconds wineTimeout{30'000};

std::string contentsOf(const fs::path& path) { return readFile(path).value_or("<missing>"); }

bool menuShown(const EmulatedTerminal& t) {
  return t.rowText(22).find("Please choose only from 1 to 5") != std::string::npos &&
         t.rowText(9).find("FULL Backup") != std::string::npos;
}

class WindowsZip : public WineToolFixture {
protected:
  void SetUp() override {
    WineToolFixture::SetUp();
    if (IsSkipped()) return;
    const std::string unpack = "cd '" + unpacked.path().string() + "' && '" SVMENU_CMAKE "' -E tar xf '" +
                               std::string(SVMENU_WINDOWS_ZIP) + "'";
    ASSERT_EQ(std::system(unpack.c_str()), 0) << unpack;
    // What the zip's README.txt says to do: its SAVANTOR folder to C:\.
    fs::copy(unpacked / "SAVANTOR", tool, fs::copy_options::recursive);
  }

  TempDirectory unpacked;
};

TEST_F(WindowsZip, TheSampleToolRunsJobOneThenTheMenuEnds) {
  session = std::make_unique<PtySession>(
      std::vector<std::string>{SVMENU_WINE, (unpacked / "svmenu.exe").string()}, PtyOptions{});
  ASSERT_TRUE(session->waitUntil(menuShown, wineTimeout)) << session->screenText();
  ASSERT_TRUE(session->waitUntilQuiet(300ms, wineTimeout));

  session->send("1");
  // The sample shows where it runs, the setup it was given, and where the
  // real tool goes, then waits for a key (cmd's PAUSE).
  for (const char* text : {"SAVANTOR sample BACKUP in C:\\SAVANTOR, with this STARTUP.SV:", "MODE=FULL",
                           "goes in C:\\SAVANTOR in place of this file.", "Press any key"}) {
    ASSERT_TRUE(session->waitUntil(anyRowShows(text), wineTimeout)) << text << "\n" << session->screenText();
  }
  ASSERT_TRUE(session->waitUntilQuiet(300ms, wineTimeout));
  EXPECT_TRUE(session->running());
  const std::string full = contentsOf(tool / "FULL.SV");
  EXPECT_EQ(contentsOf(tool / "STARTUP.SV"), full);

  // The key ends the sample; the menu comes back with entry 1 marked.
  session->send(" ");
  ASSERT_TRUE(session->waitUntil(
      [](const EmulatedTerminal& t) { return menuShown(t) && t.cell(9, 14).character == U'\u221A'; }, wineTimeout))
      << session->screenText();
  EXPECT_EQ(contentsOf(tool / "SAMPLE.LOG"), "BACKUP\r\n" + full);

  session->send("5");
  EXPECT_EQ(session->waitForExit(wineTimeout), 0) << session->screenText();
  EXPECT_EQ(contentsOf(tool / "SAMPLE.LOG"), "BACKUP\r\n" + full);
}

}  // namespace
}  // namespace svmenu::testing
