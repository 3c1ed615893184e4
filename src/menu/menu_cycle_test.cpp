#include "menu/menu_cycle.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "menu/program.h"
#include "support/screen_fixtures.h"
#include "support/screen_picture.h"
#include "support/scripted_terminal.h"
#include "support/watching_terminal.h"
#include "text/banner_lines.h"

namespace svmenu {
namespace {

using testing::closingGlyphs;
using testing::describe;
using testing::screenDifferences;
using testing::ScriptedTerminal;
using testing::uniformColours;
using testing::WatchingTerminal;

struct Launch {
  int choice;
  DoneMarks marksAtLaunch;
  Position cursor;
  std::uint8_t attribute;
  bool screenBlank;
  std::size_t keysPending;
};

// Runs the cycle on scripted keys with a launcher that records each call.
struct CycleRun {
  explicit CycleRun(std::vector<std::string> keys) : terminal(std::move(keys)), watching(terminal), console(watching) {}

  int run() {
    MenuCycle cycle(console, [this](Console& c, std::int16_t choice) {
      const Screen& s = c.screen();
      bool blank = true;
      for (int r = 1; r <= 25; ++r)
        for (int col = 1; col <= 80; ++col) blank = blank && s.cell(r, col) == Cell{' ', attributeOf(7, 1)};
      launches.push_back({choice, marks ? *marks : DoneMarks{}, s.cursor(), s.attribute(), blank, terminal.keysLeft()});
      return toolRuns(launches.size());
    });
    marks = &cycle.doneMarks();
    int status = -1;
    try {
      cycle.run();
    } catch (const ProgramEnd& end) {
      status = end.status;
    }
    finalMarks = cycle.doneMarks();
    return status;
  }

  ScriptedTerminal terminal;
  WatchingTerminal watching;
  Console console;
  // Whether the tool of the n-th launch (from 1) runs.
  std::function<bool(std::size_t)> toolRuns = [](std::size_t) { return true; };
  const DoneMarks* marks = nullptr;
  DoneMarks finalMarks{};
  std::vector<Launch> launches;
};

DoneMarks marksOf(std::initializer_list<int> entries) {
  DoneMarks m{};
  for (int e : entries) m[static_cast<std::size_t>(e - 1)] = 1;
  return m;
}

TEST(MenuCycle, FlagsFollowTheLaunchedChoices) {
  const struct {
    std::vector<std::string> keys;
    std::vector<int> launched;
    DoneMarks marks;
  } cases[] = {
      {{"3"}, {3}, marksOf({3})},
      {{"3", "3"}, {3, 3}, marksOf({3})},
      {{"1", "2", "3", "4"}, {1, 2, 3, 4}, marksOf({1, 2, 3, 4})},
      {{"x", "4", "0", "2"}, {4, 2}, marksOf({2, 4})},
  };
  for (const auto& c : cases) {
    CycleRun run(c.keys);
    EXPECT_EQ(run.run(), 0);  // the script's end is the end of input
    std::vector<int> launched;
    for (const auto& l : run.launches) launched.push_back(l.choice);
    EXPECT_EQ(launched, c.launched);
    EXPECT_EQ(run.finalMarks, c.marks);
  }
}

// A job's mark is set once its tool has run: the next pass shows it.
TEST(MenuCycle, TheJobStartsOnAClearedScreenAtRow12AndItsFlagFollowsTheToolRun) {
  CycleRun run({"2", "4", "1"});
  run.run();
  ASSERT_EQ(run.launches.size(), 3u);
  EXPECT_EQ(run.launches[0].marksAtLaunch, DoneMarks{});
  EXPECT_EQ(run.launches[1].marksAtLaunch, marksOf({2}));
  EXPECT_EQ(run.launches[2].marksAtLaunch, marksOf({2, 4}));
  for (const auto& l : run.launches) {
    EXPECT_EQ(l.cursor, (Position{12, 1}));
    EXPECT_EQ(l.attribute, attributeOf(7, 1));
    EXPECT_TRUE(l.screenBlank);
  }
}

// A job whose tool was not started (its setup copy failed) earns no mark, and
// takes none that an earlier run of the same choice earned.
TEST(MenuCycle, AJobWhoseToolDidNotRunGetsNoFlag) {
  const struct {
    std::vector<std::string> keys;
    std::vector<bool> toolRuns;
    DoneMarks marks;
  } cases[] = {
      {{"1"}, {false}, DoneMarks{}},
      {{"1", "2"}, {false, true}, marksOf({2})},
      {{"3", "3"}, {true, false}, marksOf({3})},
      {{"4", "4"}, {false, true}, marksOf({4})},
  };
  for (const auto& c : cases) {
    CycleRun run(c.keys);
    run.toolRuns = [&](std::size_t n) { return c.toolRuns.at(n - 1); };
    EXPECT_EQ(run.run(), 0);
    EXPECT_EQ(run.launches.size(), c.keys.size());
    EXPECT_EQ(run.finalMarks, c.marks);
  }
}

TEST(MenuCycle, FiveAtTheFirstPromptEndsWithStatusZeroAndNoJob) {
  CycleRun run({"5", "1"});
  EXPECT_EQ(run.run(), 0);
  EXPECT_TRUE(run.launches.empty());
  EXPECT_EQ(run.finalMarks, DoneMarks{});
  EXPECT_EQ(run.terminal.keysLeft(), 1u);  // ended by the closing screen, not by the end of input
}

TEST(MenuCycle, TypedAheadKeysAreTakenOnePerPassOldestFirst) {
  CycleRun run({"9", "1", "x", "3", "4", "5", "2"});
  EXPECT_EQ(run.run(), 0);
  ASSERT_EQ(run.launches.size(), 3u);
  EXPECT_EQ(run.launches[0].choice, 1);
  EXPECT_EQ(run.launches[0].keysPending, 5u);  // nothing discarded when the job starts
  EXPECT_EQ(run.launches[1].choice, 3);
  EXPECT_EQ(run.launches[1].keysPending, 3u);
  EXPECT_EQ(run.launches[2].choice, 4);
  EXPECT_EQ(run.terminal.keysLeft(), 1u);  // "2" stays for whatever reads next
}

// Each clear as its colours: 'k' for a screen all blank in 7 on 0, 'b' for
// one all blank in 7 on 1, '?' for anything else.
char clearedIn(const Screen& s) {
  for (const std::uint8_t attribute : {attributeOf(7, 0), attributeOf(7, 1)}) {
    bool all = true;
    for (int r = 1; r <= 25; ++r)
      for (int col = 1; col <= 80; ++col) all = all && s.cell(r, col) == Cell{' ', attribute};
    if (all) return attribute == attributeOf(7, 0) ? 'k' : 'b';
  }
  return '?';
}

TEST(MenuCycle, TheFirstClearIsInTheStartUpColoursAndEveryLaterOneInWhiteOnBlue) {
  CycleRun run({"1", "2", "5"});
  std::string clears;
  run.watching.watchClears([&clears](const Screen& s) { clears.push_back(clearedIn(s)); });
  EXPECT_EQ(run.run(), 0);
  // Each pass: the cycle's own clear, drawMainMenu's, the one after the
  // choice; the last pass ends with the closing screen's.
  EXPECT_EQ(clears, "kbb" "bbb" "bbbb");
}

TEST(MenuCycle, EveryPassShowsTheSameBannerLines) {
  CycleRun run({"2", "4", "5"});
  EXPECT_EQ(run.run(), 0);
  const auto& screens = run.terminal.screensAtKeys();
  ASSERT_EQ(screens.size(), 3u);
  const BannerLines banner = buildBannerLines();
  for (const Screen& s : screens) {
    EXPECT_EQ(s.rowText(3).substr(27, 24), banner.title);
    EXPECT_EQ(s.rowText(4).substr(15, 50), banner.menuSubtitle);
  }
  // The closing screen of the third pass: the notice, the two advice lines and arrowLine.
  const auto differences = screenDifferences(run.console.screen(), closingGlyphs, uniformColours('b'));
  EXPECT_TRUE(differences.empty()) << describe(differences);
}

TEST(RunProgram, ChoiceFiveGivesStatusZeroAndHandsTheTerminalBack) {
  ScriptedTerminal terminal({"5"});
  Console console(terminal);
  EXPECT_EQ(runProgram(console, [](Console&, std::int16_t) {
              ADD_FAILURE() << "no job for 5";
              return false;
            }),
            0);
  EXPECT_EQ(terminal.events().back(), "finish");
}

TEST(RunProgram, AFatalErrorIsReportedAndEndsWithStatusOne) {
  const struct {
    bool interactive;
    std::vector<std::string> lateKeys;
  } cases[] = {{false, {}}, {true, {"k"}}, {true, {}}};
  for (const auto& c : cases) {
    ScriptedTerminal terminal({"2", "3"}, c.interactive);
    terminal.keysAfterDiscard(c.lateKeys);
    Console console(terminal);
    const int status = runProgram(console, [](Console&, std::int16_t) -> bool {
      throw FatalError(ErrorMessage::pathNotFound, Place::changeDirectory);
    });
    EXPECT_EQ(status, 1) << "interactive " << c.interactive;
    EXPECT_EQ(console.screen().rowText(13).substr(0, 54), "Path not found in module SVMENU   at address 0C04:0001");
    EXPECT_EQ(terminal.events().back(), "finish");
  }
}

}  // namespace
}  // namespace svmenu
