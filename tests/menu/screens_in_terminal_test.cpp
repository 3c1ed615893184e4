// The screens as the user sees them: svmenu runs in a pseudo-terminal, its
// output goes through a real terminal emulator, and the emulator's cells are
// compared with the same pictures the screen-model tests use.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/host_fixture.h"
#include "support/pty_session.h"
#include "support/screen_fixtures.h"
#include "support/screen_picture.h"

namespace svmenu::testing {
namespace {

using namespace std::chrono_literals;

// Row 22 as the prompt leaves it: the bar, the blue gap in column 54, the
// blinking marker, the blank the cursor rests on.
const std::string promptGlyphs =
    std::string(21, ' ') + " Please choose only from 1 to 5 " + " >" + std::string(25, ' ');
const std::string promptColours = std::string(21, 'b') + std::string(32, 'w') + "bB" + std::string(25, 'b');

Screen menuWithPrompt(std::string_view glyphs, std::string_view colours) {
  return screenFromPictures(withRow(glyphs, 22, promptGlyphs), withRow(colours, 22, promptColours), {22, 56});
}

class ScreensInTerminal : public ::testing::Test {
protected:
  void SetUp() override {
    std::filesystem::create_directories(drive / "SAVANTOR");
    PtyOptions options;
    // Jobs run through an interpreter that does nothing, so a choice comes
    // back to the menu at once.
    options.environment = {{"SVMENU_DRIVE_C", drive.path().string()}, {"COMSPEC", "/bin/true"}};
    session = std::make_unique<PtySession>(std::vector<std::string>{SVMENU_BINARY}, options);
  }

  // Waits until the menu's prompt is up and the program has gone quiet.
  void waitForPrompt(int bells = 0) {
    ASSERT_TRUE(session->waitUntil([&](const EmulatedTerminal& t) {
      return t.bells() >= bells && t.rowText(22).find("Please choose only from 1 to 5") != std::string::npos;
    })) << session->screenText();
    ASSERT_TRUE(session->waitUntilQuiet(150ms));
  }

  TempDirectory drive;
  std::unique_ptr<PtySession> session;
};

TEST_F(ScreensInTerminal, MainMenuWithItsPromptIsExactInEveryCell) {
  waitForPrompt();
  EXPECT_EQ(session->differences(menuWithPrompt(unmarkedGlyphs, unmarkedColours)), "") << session->screenText();
  EXPECT_EQ(session->cursor(), (Position{22, 56}));
  EXPECT_FALSE(session->cursorVisible());
}

TEST_F(ScreensInTerminal, MarksOfTheJobsRunAppearInRedBesideTheirEntries) {
  waitForPrompt();
  session->send("1");
  waitForPrompt(2);
  session->send("3");
  waitForPrompt(4);
  EXPECT_EQ(session->bells(), 4);
  EXPECT_EQ(session->differences(menuWithPrompt(markedGlyphs, markedColours)), "") << session->screenText();
}

TEST_F(ScreensInTerminal, ClosingScreenStaysInViewWithTheCursorBelowTheBox) {
  waitForPrompt();
  session->send("5");
  ASSERT_EQ(session->waitForExit(), 0);
  EXPECT_EQ(session->differences(screenFromPictures(closingGlyphs, uniformColours('b'), {23, 1})), "")
      << session->screenText();
  EXPECT_EQ(session->cursor(), (Position{23, 1}));
  EXPECT_TRUE(session->cursorVisible());
}

}  // namespace
}  // namespace svmenu::testing
