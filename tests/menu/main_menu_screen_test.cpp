/*
 * Draws the main menu into an in-memory screen and compares it, cell by cell, with stored pictures
 * of the marked and unmarked menu. The fixture tests call the drawing function directly, with
 * entry tables and marks of their own, to pin down layout, leader lengths, the stop condition and
 * the fatal errors. The cycle tests feed scripted keys to a whole menu run instead and inspect the
 * screens captured at each key, so they also cover how marks carry over from one drawing to the
 * next.
 */
#include "menu/main_menu_screen.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "base/fatal_error.h"
#include "base/program_end.h"
#include "console/console.h"
#include "menu/menu_cycle.h"
#include "support/fatal_expectation.h"
#include "support/screen_fixtures.h"
#include "support/screen_picture.h"
#include "support/scripted_terminal.h"
#include "text/banner_lines.h"

namespace svmenu {
namespace {

using testing::CellDifference;
using testing::describe;
using testing::failsWith;
using testing::markedColours;
using testing::markedGlyphs;
using testing::unmarkedColours;
using testing::unmarkedGlyphs;
using testing::screenDifferences;
using testing::ScriptedTerminal;

class MainMenuScreen : public ::testing::Test {
protected:
  // As the menu cycle calls it: white on blue current, the read position at
  // entry 1, the banner built.
  void draw(MenuEntries& entries, const DoneMarks& marks) {
    console.setColors(7, 1);
    entries.restartEntries();
    drawMainMenu(console, entries, buildBannerLines(), marks);
  }

  // Must stay declared before console: members are initialised in order of declaration, and
  // console is built from this one.
  ScriptedTerminal terminal;
  Console console{terminal};
};

TEST_F(MainMenuScreen, WithoutMarksMatchesThePictureCellByCell) {
  MenuEntries entries;
  draw(entries, DoneMarks{});
  const auto differences = screenDifferences(console.screen(), unmarkedGlyphs, unmarkedColours);
  EXPECT_TRUE(differences.empty()) << describe(differences);
}

TEST_F(MainMenuScreen, MarksOfEntriesOneAndThreeMatchThePictureCellByCell) {
  MenuEntries entries;
  DoneMarks marks{};
  // Marks are indexed from 0 and entries stand on every second row from 9, so marks[0] is entry 1
  // on row 9 and marks[2] is entry 3 on row 13.
  marks[0] = 1;
  marks[2] = 1;
  draw(entries, marks);
  const auto differences = screenDifferences(console.screen(), markedGlyphs, markedColours);
  EXPECT_TRUE(differences.empty()) << describe(differences);

  // Against the unmarked screen, exactly the two marks differ.
  const auto fromUnmarked = screenDifferences(console.screen(), unmarkedGlyphs, unmarkedColours);
  // An assertion rather than an expectation, because the lines below index both elements.
  ASSERT_EQ(fromUnmarked.size(), 2u) << describe(fromUnmarked);
  EXPECT_EQ(fromUnmarked[0].row, 9);
  EXPECT_EQ(fromUnmarked[0].column, 14);
  EXPECT_EQ(fromUnmarked[1].row, 13);
  EXPECT_EQ(fromUnmarked[1].column, 14);
  EXPECT_EQ(console.screen().cell(9, 14), (Cell{251, attributeOf(7, 4)}));
}

TEST_F(MainMenuScreen, LeavesCursorOnRow20BlackOnWhiteAndTheEntriesRead) {
  MenuEntries entries;
  draw(entries, DoneMarks{});
  EXPECT_EQ(console.screen().cursor(), (Position{20, 1}));
  EXPECT_EQ(console.screen().foreground(), 0);
  EXPECT_EQ(console.screen().background(), 7);
  // The read position stands just after entry 5.
  EXPECT_TRUE(failsWith([&] { entries.readEntry(); }, ErrorMessage::outOfData, Place::readEntry))
      << "the loop stopped before the last entry";
}

// The entry text of a row, columns 15 to 66 (number, leader, text).
std::string entryCells(const Console& console, int row) { return console.screen().rowText(row).substr(14, 52); }

TEST_F(MainMenuScreen, LowerCaseEndDoesNotStopTheLoopButEndDoes) {
  constexpr std::array<std::string_view, 3> table = {"append to the end", "End here", "never read"};
  MenuEntries entries(table);
  draw(entries, DoneMarks{});
  // Number, leader and text fill 52 cells. The number takes 2, so the leader is 50 minus the text
  // length: 17 characters leave 33 dots, and the 8 of the next entry leave 42.
  EXPECT_EQ(entryCells(console, 9), " 1" + std::string(33, '.') + "append to the end");
  EXPECT_EQ(entryCells(console, 11), " 2" + std::string(42, '.') + "End here");
  EXPECT_EQ(console.screen().rowText(13), console.screen().rowText(7));  // bars only
  // Getting the third entry here shows that the loop stopped reading as soon as it had drawn the
  // one holding "End".
  EXPECT_EQ(entries.readEntry(), "never read");
}

TEST_F(MainMenuScreen, TextOfFiftyCharactersGetsAnEmptyLeader) {
  // 47 + 3 = 50 characters, so the leader is 50 - 50 = 0 dots. The closing "End" also stops the
  // loop after this single entry.
  const std::string text = std::string(47, 'x') + "End";
  const std::array<std::string_view, 1> table = {text};
  MenuEntries entries(table);
  draw(entries, DoneMarks{});
  EXPECT_EQ(entryCells(console, 9), " 1" + text);
  // With no leader the text starts right after the two number cells, at column 17, and its last
  // character falls on 17 + 50 - 1 = 66.
  EXPECT_EQ(console.screen().cell(9, 17).glyph, 'x');
  EXPECT_EQ(console.screen().cell(9, 66).glyph, 'd');
}

TEST_F(MainMenuScreen, TablesTheLoopCannotDrawEndTheRun) {
  // The tables hold views, so this string has to outlive the cases below.
  const std::string fiftyOne = std::string(48, 'x') + "End";
  const struct {
    const char* title;
    std::vector<std::string_view> table;
    ErrorMessage message;
    Place place;
  } cases[] = {
      {"no entry holds End: a read past the last", {"one", "two, the end"}, ErrorMessage::outOfData, Place::readEntry},
      {"a text of 51 characters: a leader of -1 dots", {fiftyOne}, ErrorMessage::illegalFunctionCall,
       Place::entryLeader},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    MenuEntries entries(c.table);
    EXPECT_TRUE(failsWith([&] { draw(entries, DoneMarks{}); }, c.message, c.place));
  }
}

// The differences outside row 22, where the prompt stands while a key is awaited.
std::vector<CellDifference> outsidePrompt(std::vector<CellDifference> differences) {
  // The pictures hold no prompt, so row 22 would differ on every captured screen. The parameter is
  // a copy, which leaves the caller's list whole.
  std::erase_if(differences, [](const CellDifference& d) { return d.row == 22; });
  return differences;
}

TEST(MainMenuInTheCycle, MarksFollowTheJobsRun) {
  ScriptedTerminal terminal({"1", "3", "5"});
  Console console(terminal);
  std::vector<int> launched;
  // Stands in for the real jobs: it only records the choice. Key 5 must not reach it, hence the
  // expected {1, 3}.
  MenuCycle cycle(console, [&launched](Console&, std::int16_t choice) {
    launched.push_back(choice);
    return true;
  });
  try {
    cycle.run();
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.status, 0);
  }
  EXPECT_EQ(launched, (std::vector<int>{1, 3}));
  // Each screen is the one shown while its key was awaited, so a mark appears one screen after the
  // key that chose the job: screens[1] has the mark of key 1, screens[2] those of 1 and 3.
  const auto& screens = terminal.screensAtKeys();
  ASSERT_EQ(screens.size(), 3u);

  const auto first = outsidePrompt(screenDifferences(screens[0], unmarkedGlyphs, unmarkedColours));
  EXPECT_TRUE(first.empty()) << describe(first);

  const auto second = outsidePrompt(screenDifferences(screens[1], unmarkedGlyphs, unmarkedColours));
  ASSERT_EQ(second.size(), 1u) << describe(second);
  EXPECT_EQ(second[0].row, 9);
  EXPECT_EQ(second[0].column, 14);
  EXPECT_EQ(screens[1].cell(9, 14), (Cell{251, attributeOf(7, 4)}));

  const auto third = outsidePrompt(screenDifferences(screens[2], markedGlyphs, markedColours));
  EXPECT_TRUE(third.empty()) << describe(third);
}

// The screens at the keys of one run of the menu with the keys given.
std::vector<Screen> screensOfARun(std::vector<std::string> keys) {
  ScriptedTerminal terminal(std::move(keys));
  Console console(terminal);
  MenuCycle cycle(console, [](Console&, std::int16_t) { return true; });
  try {
    cycle.run();
  } catch (const ProgramEnd&) {
  }
  // Returned by value, since the terminal that recorded the screens ends with this function.
  return terminal.screensAtKeys();
}

TEST(MainMenuInTheCycle, ANewRunShowsNoMarks) {
  const auto earlier = screensOfARun({"1", "2", "3", "4", "5"});
  ASSERT_EQ(earlier.size(), 5u);
  // The last screen precedes key 5 and follows job 4, whose row is 9 + 2 * 3 = 15. Without this
  // check, an unmarked second run would prove nothing about marks being reset.
  EXPECT_EQ(earlier.back().cell(15, 14), (Cell{251, attributeOf(7, 4)}));  // the marks were shown

  const auto later = screensOfARun({"5"});
  ASSERT_EQ(later.size(), 1u);
  const auto differences = outsidePrompt(screenDifferences(later[0], unmarkedGlyphs, unmarkedColours));
  EXPECT_TRUE(differences.empty()) << describe(differences);
}

}  // namespace
}  // namespace svmenu
