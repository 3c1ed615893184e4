// The menu's screens in a real terminal emulator, cell by cell: the whole
// run of a session, the notice of a terminal too small and the keys under it,
// and a terminal that never answers the cursor query
// (menu_in_terminal.h has the fixture).
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "posix/tty/menu_in_terminal.h"
#include "support/sequence_audit.h"

namespace svmenu::testing {
namespace {

using namespace std::chrono_literals;

TEST_F(MenuInTerminal, EachScreenInTheEmulatorIsTheModelCellByCell) {
  auto run = start();
  ASSERT_TRUE(run->waitUntil(shows(menuAtPrompt()))) << run->differences(menuAtPrompt());
  EXPECT_EQ(run->cursor(), promptCursor);
  EXPECT_FALSE(run->cursorVisible());

  run->send("1");
  ASSERT_TRUE(run->waitUntil(shows(menuAtPrompt({1})))) << run->differences(menuAtPrompt({1}));
  EXPECT_EQ(run->cursor(), promptCursor);
  EXPECT_FALSE(run->cursorVisible());
  // The second bell comes while the menu waits; a key before it would drop it.
  ASSERT_TRUE(run->waitUntil([](const testing::EmulatedTerminal& t) { return t.bells() >= 2; }));
  run->send("3");
  ASSERT_TRUE(run->waitUntil(shows(menuAtPrompt({1, 3})))) << run->differences(menuAtPrompt({1, 3}));
  ASSERT_TRUE(run->waitUntil([](const testing::EmulatedTerminal& t) { return t.bells() >= 4; }));
  EXPECT_EQ(run->bells(), 4);  // two at the end of each job

  run->send("5");
  EXPECT_EQ(run->waitForExit(), 0);
  EXPECT_EQ(run->differences(closingScreen()), "");
  EXPECT_EQ(run->cursor(), (Position{23, 1}));
  EXPECT_TRUE(run->cursorVisible());
  EXPECT_EQ(commands(), jobs({1, 3}));
  // The last bytes leave no mode of the menu's on, and nothing follows them.
  const std::string output = run->output();
  EXPECT_TRUE(output.ends_with(endingBytes)) << spelt(output.substr(output.size() - 40));
  ASSERT_TRUE(run->mode().has_value());
  EXPECT_TRUE(sameMode(*run->mode(), run->modeBefore())) << describeMode(*run->mode());
}

TEST_F(MenuInTerminal, ASmallTerminalShowsANoticeAndThePictureComesBackWhenLargeEnough) {
  auto run = start();
  ASSERT_TRUE(run->waitUntil(shows(menuAtPrompt()))) << run->screenText();

  run->resize(20, 60);
  ASSERT_TRUE(run->waitForText(1, "Please enlarge the terminal to 80 x 25 (it is 60 x 20).")) << run->screenText();
  for (int row = 2; row <= 20; ++row) EXPECT_EQ(run->rowText(row), std::string(60, ' ')) << run->screenText();
  // Keys keep the notice, and none acts: the operator cannot see the menu.
  run->send("x2");
  ASSERT_TRUE(run->waitUntilQuiet(300ms));
  EXPECT_TRUE(commands().empty());
  run->resize(24, 100);
  ASSERT_TRUE(run->waitForText(1, "(it is 100 x 24).")) << run->screenText();

  run->resize(25, 80);
  ASSERT_TRUE(run->waitUntil(shows(menuAtPrompt()))) << run->differences(menuAtPrompt());
  EXPECT_EQ(run->cursor(), promptCursor);
  run->send("5");
  EXPECT_EQ(run->waitForExit(), 0);
  EXPECT_EQ(run->differences(closingScreen()), "");
}

// Started in a terminal one row and one column too small: 1 to 5 under the
// notice start nothing and end nothing; once it is 80 x 25 the menu is back,
// and only the keys typed after that count.
TEST_F(MenuInTerminal, NoKeyActsUnderTheNoticeAndOnlyLaterKeysCount) {
  PtyOptions options;
  options.rows = 24;
  options.columns = 79;
  auto run = start(options);
  ASSERT_TRUE(run->waitForText(1, "Please enlarge the terminal to 80 x 25 (it is 79 x 24).")) << run->screenText();
  for (const char* key : {"1", "2", "3", "4", "5"}) run->send(key);
  ASSERT_TRUE(run->waitUntilQuiet(300ms));
  EXPECT_TRUE(run->running());
  EXPECT_TRUE(commands().empty());
  EXPECT_EQ(run->bells(), 0);
  EXPECT_NE(run->rowText(1).find("Please enlarge the terminal"), std::string::npos) << run->screenText();

  run->resize(25, 80);
  ASSERT_TRUE(run->waitUntil(shows(menuAtPrompt()))) << run->differences(menuAtPrompt());
  ASSERT_TRUE(run->waitUntilQuiet(300ms));
  EXPECT_TRUE(commands().empty());
  run->send("1");
  EXPECT_TRUE(jobsRan({1}));
  ASSERT_TRUE(run->waitUntil(shows(menuAtPrompt({1})))) << run->differences(menuAtPrompt({1}));
  run->send("5");
  EXPECT_EQ(run->waitForExit(), 0);
  EXPECT_EQ(run->differences(closingScreen()), "");
  EXPECT_EQ(commands(), jobs({1}));
}

TEST_F(MenuInTerminal, ATerminalThatNeverAnswersTheCursorQueryDoesNotHoldTheMenu) {
  PtyOptions options;
  options.answerQueries = false;
  auto run = start(options);
  ASSERT_TRUE(run->waitForText(22, prompt)) << run->screenText();
  run->send("1");
  ASSERT_TRUE(run->waitUntil(shows(menuAtPrompt({1})))) << run->differences(menuAtPrompt({1}));
  // The clear after each command means the menu never needs to know where a
  // command left the cursor, so it never asks.
  EXPECT_EQ(run->output().find("\x1b[6n"), std::string::npos);
  run->send("5");
  EXPECT_EQ(run->waitForExit(), 0);
  EXPECT_EQ(commands(), jobs({1}));
}

}  // namespace
}  // namespace svmenu::testing
