/*
 * Checks the closing screen in two ways: drawn directly on a console, and reached through the
 * whole program with a scripted choice. The fixture prepares the console, runs the drawing code
 * and turns the exception that ends it into a status; its tests then read the console's cells. The
 * last test bypasses the fixture and compares what the terminal was last given, so both routes
 * must yield the same picture and cursor position.
 */
#include "menu/closing_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "base/program_end.h"
#include "console/console.h"
#include "menu/program.h"
#include "support/screen_fixtures.h"
#include "support/screen_picture.h"
#include "support/scripted_terminal.h"
#include "text/banner_lines.h"

namespace svmenu {
namespace {

using testing::closingGlyphs;
using testing::describe;
using testing::screenDifferences;
using testing::ScriptedTerminal;
using testing::uniformColours;

class ClosingScreen : public ::testing::Test {
protected:
  // As the menu cycle leaves the console for choice 5: white on blue, the
  // screen cleared, the cursor on row 12.
  int draw() {
    console.setColors(7, 1);
    console.clearScreen();
    console.locate(12, 1);
    try {
      drawClosingScreen(console, buildBannerLines());
    } catch (const ProgramEnd& end) {
      return end.status;
    }
    // Reached only when nothing was thrown. ADD_FAILURE does not stop the function, so it still
    // needs a value, and tests that ignore the status fail as well.
    ADD_FAILURE() << "drawClosingScreen came back";
    return -1;
  }

  const Screen& screen() const { return console.screen(); }

  // Members are built in declaration order, so the terminal must stay above the console
  // constructed from it.
  ScriptedTerminal terminal;
  Console console{terminal};
};

TEST_F(ClosingScreen, MatchesThePictureCellByCellAndEndsWithStatusZero) {
  EXPECT_EQ(draw(), 0);
  const auto differences = screenDifferences(screen(), closingGlyphs, uniformColours('b'));
  EXPECT_TRUE(differences.empty()) << describe(differences);
  EXPECT_EQ(screen().cursor(), (Position{23, 1}));
}

TEST_F(ClosingScreen, BoxIsClosed) {
  draw();
  EXPECT_EQ(screen().cell(8, 10).glyph, 201);
  EXPECT_EQ(screen().cell(8, 71).glyph, 187);
  EXPECT_EQ(screen().cell(17, 10).glyph, 200);
  EXPECT_EQ(screen().cell(17, 71).glyph, 188);
  for (int row = 9; row <= 16; ++row) {
    EXPECT_EQ(screen().cell(row, 10).glyph, 186) << "row " << row;
    EXPECT_EQ(screen().cell(row, 71).glyph, 186) << "row " << row;
  }
}

TEST_F(ClosingScreen, ArrowLineStandsBehindFourteenBlanks) {
  draw();
  const BannerLines banner = buildBannerLines();
  const std::string row = screen().rowText(15);
  // Columns count from 1 but string offsets from 0, so column 11 is offset 10.
  EXPECT_EQ(row.substr(10, 4), "    ");  // columns 11 to 14, after the bar
  EXPECT_EQ(row.substr(14, 51), banner.arrowLine);  // columns 15 to 65
  EXPECT_EQ(row[65], ' ');
}

TEST_F(ClosingScreen, Line4EndsInTheColumnOfLine5) {
  draw();
  const BannerLines banner = buildBannerLines();
  // The added blank makes the first text as wide as the second, 28 cells, so both end in column
  // 54.
  EXPECT_EQ(screen().rowText(12).substr(26, 28), " " + banner.closingAdviceFirst);  // columns 27 to 54
  EXPECT_EQ(screen().rowText(13).substr(26, 28), banner.closingAdviceSecond);        // columns 27 to 54
  EXPECT_EQ(screen().cell(12, 55).glyph, ' ');
  EXPECT_EQ(screen().cell(13, 55).glyph, ' ');
}

TEST(ClosingScreenInTheCycle, ChoiceFiveLeavesTheBoxInViewWithStatusZero) {
  ScriptedTerminal terminal({"5"});
  Console console(terminal);
  std::vector<int> launched;
  const int status =
      runProgram(console, [&launched](Console&, std::int16_t choice) {
        launched.push_back(choice);
        return true;
      });
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(launched.empty());
  // An assertion that stops the test, because back() on an empty list is undefined.
  ASSERT_FALSE(terminal.events().empty());
  EXPECT_EQ(terminal.events().back(), "finish");
  const auto differences = screenDifferences(terminal.lastPresented(), closingGlyphs, uniformColours('b'));
  EXPECT_TRUE(differences.empty()) << describe(differences);
  EXPECT_EQ(terminal.lastPresented().cursor(), (Position{23, 1}));
}

}  // namespace
}  // namespace svmenu
