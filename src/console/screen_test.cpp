/*
 * Checks the screen model through its public calls, comparing row text, cell attributes and cursor
 * with expected values. The write rules run from a table: each case acts on a new Screen, then the
 * rows it lists and both views of the cursor are compared. Separate tests cover the moment a bell
 * is reported, the colours used by writing, clearing and scrolling, and the refusal of arguments
 * that are out of range. letterRows marks the rows so that a scroll can be told from a plain
 * cursor move.
 */
#include "console/screen.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "support/fatal_expectation.h"

namespace svmenu {
namespace {

using testing::failsWith;

// Fills rows 1 to 25 with their number's letter ('A' for row 1 ...), so a
// scroll shows as letters moving up.
void letterRows(Screen& s) {
  for (int r = 1; r <= screenRows; ++r) {
    // Placing the cursor for each row avoids line ends, so the filling itself never scrolls. It
    // ends on row 25 after the 'Y', and cases that need another position call locate afterwards.
    s.locate(r, 1);
    s.write(std::string(1, static_cast<char>('A' + r - 1)));
  }
}

struct RowExpectation {
  int row;
  std::string start;  // what the row begins with; the rest must be blank
};

// One table entry: act runs on a cleared screen with the cursor at row 1, column 1. Only the rows
// listed are compared, so a case must name each row whose content matters, blank ones included.
struct WriteCase {
  const char* name;
  std::function<void(Screen&)> act;
  std::vector<RowExpectation> rows;
  Position cursor;
  // Differs from cursor.column only while a wrap is pending: cursor() then says column 80 and
  // cursorColumn() says 1.
  int cursorColumn;
};

// start must not exceed 80 characters, because the unsigned subtraction would wrap round to a huge
// count.
std::string padded(const std::string& start) { return start + std::string(80 - start.size(), ' '); }

TEST(ScreenWrite, RulesOfWriteWrapScrollAndControlCodes) {
  // In the tab case "ab" leaves column 3, the first tab goes to 9 for the "c", the next two go
  // from 10 to 17 and on to 25, where "d" lands and leaves 26. Writing "p" and "q" in two calls at
  // row 24, column 80 differs from writing "pq": one byte fits the room of 1, so "p" stays there
  // and "q" makes the line end. Literals such as "\x0B" "c" are split because a hex escape would
  // otherwise take the "c" as another digit.
  const std::vector<WriteCase> cases = {
      {"write leaves the cursor after the text",
       [](Screen& s) { s.locate(3, 5); s.write("abc"); }, {{3, "    abc"}}, {3, 8}, 8},
      {"text longer than the room left starts a new row first",
       [](Screen& s) { s.locate(2, 75); s.write("0123456789"); }, {{2, ""}, {3, "0123456789"}}, {3, 11}, 11},
      {"text that fits exactly stays in its row and fills column 80",
       [](Screen& s) { s.locate(2, 75); s.write("012345"); }, {{2, std::string(74, ' ') + "012345"}, {3, ""}},
       {2, 80}, 1},
      {"from column 1 a long text wraps past column 80",
       [](Screen& s) { s.locate(5, 1); s.write(std::string(80, 'x') + "yz"); },
       {{5, std::string(80, 'x')}, {6, "yz"}}, {6, 3}, 3},
      {"writeLine of exactly 80 characters takes one row",
       [](Screen& s) { s.locate(5, 1); s.writeLine(std::string(80, 'x')); s.write("n"); },
       {{5, std::string(80, 'x')}, {6, "n"}}, {6, 2}, 2},
      {"writeLine goes to column 1 of the next row",
       [](Screen& s) { s.locate(10, 30); s.writeLine("ab"); }, {{10, std::string(29, ' ') + "ab"}}, {11, 1}, 1},
      {"writeLine on row 24 scrolls rows 1 to 24 and leaves row 25",
       [](Screen& s) { letterRows(s); s.locate(24, 2); s.writeLine("!"); },
       {{1, "B"}, {22, "W"}, {23, "X!"}, {24, ""}, {25, "Y"}}, {24, 1}, 1},
      {"writeLine on row 25 scrolls rows 1 to 24, row 25 stays",
       [](Screen& s) { letterRows(s); s.locate(25, 2); s.writeLine("!"); },
       {{1, "B"}, {23, "X"}, {24, ""}, {25, "Y!"}}, {24, 1}, 1},
      {"filling the bottom-right cell does not scroll",
       [](Screen& s) { letterRows(s); s.locate(25, 80); s.write("z"); },
       {{1, "A"}, {25, "Y" + std::string(78, ' ') + "z"}}, {25, 80}, 1},
      {"a text longer than the one cell left starts a new row",
       [](Screen& s) { letterRows(s); s.locate(24, 80); s.write("pq"); },
       {{1, "B"}, {23, "X"}, {24, "pq"}, {25, "Y"}}, {24, 3}, 3},
      {"on row 25 a text longer than the room left goes on from a new row 24",
       [](Screen& s) { letterRows(s); s.locate(25, 79); s.write("pqr"); },
       {{1, "B"}, {23, "X"}, {24, "pqr"}, {25, "Y"}}, {24, 4}, 4},
      {"a glyph after a wrap on row 24 scrolls",
       [](Screen& s) { letterRows(s); s.locate(24, 80); s.write("p"); s.write("q"); },
       {{1, "B"}, {23, "X" + std::string(78, ' ') + "p"}, {24, "q"}, {25, "Y"}}, {24, 2}, 2},
      {"bell writes nothing",
       [](Screen& s) { s.write("a\ab"); }, {{1, "ab"}}, {1, 3}, 3},
      {"tab goes to the next stop of eight",
       [](Screen& s) { s.write("ab\tc\t\td"); }, {{1, "ab      c               d"}}, {1, 26}, 26},
      {"tab from column 73 fills the row",
       [](Screen& s) { s.locate(1, 75); s.write("\t"); s.write("x"); }, {{1, ""}, {2, "x"}}, {2, 2}, 2},
      {"line feed and carriage return are line ends",
       [](Screen& s) { s.write("a\nb\rc"); }, {{1, "a"}, {2, "b"}, {3, "c"}}, {3, 2}, 2},
      {"home goes to row 1, column 1",
       [](Screen& s) { s.locate(9, 9); s.write("ab\x0B" "c"); }, {{1, "c"}, {9, "        ab"}}, {1, 2}, 2},
      {"form feed clears",
       [](Screen& s) { letterRows(s); s.write("\x0C" "x"); }, {{1, "x"}, {25, ""}}, {1, 2}, 2},
      {"cursor right, left, up and down",
       [](Screen& s) { s.locate(5, 5); s.write("\x1C\x1C" "a\x1D\x1D" "b\x1E" "c\x1F\x1F" "d"); },
       {{4, "      c"}, {5, "     ba"}, {6, "       d"}, {7, ""}}, {6, 9}, 9},
      {"cursor moves stop at the edges; down stops at row 24",
       [](Screen& s) { s.locate(1, 1); s.write("\x1D\x1E" "a"); s.locate(24, 80); s.write("\x1C"); s.write("\x1F"); s.write("b"); },
       {{1, "a"}, {24, std::string(79, ' ') + "b"}, {25, ""}}, {24, 80}, 1},
      {"cursor down from row 25 stays on row 25",
       [](Screen& s) { s.locate(25, 5); s.write("\x1F" "a"); }, {{24, ""}, {25, "    a"}}, {25, 6}, 6},
      {"codes 16 and 17 and 8 are glyphs",
       [](Screen& s) { s.write("\x10\x11\x08\x1B"); }, {{1, "\x10\x11\x08\x1B"}}, {1, 5}, 5},
  };
  for (const auto& c : cases) {
    Screen s;
    c.act(s);
    // The whole row is compared, so stray glyphs after the expected start fail too.
    for (const auto& r : c.rows) EXPECT_EQ(s.rowText(r.row), padded(r.start)) << c.name << ": row " << r.row;
    EXPECT_EQ(s.cursor(), (Position{c.cursor.row, c.cursor.column}))
        << c.name << ": cursor at " << s.cursor().row << "," << s.cursor().column;
    EXPECT_EQ(s.cursorColumn(), c.cursorColumn) << c.name;
  }
}

TEST(ScreenWrite, BellIsReportedInItsPlace) {
  Screen s;
  std::string seen;
  // The callback reads the screen while write is still running. At the first bell the row holds
  // "ab" and two blanks, at the second "abcd", so bells gathered up and reported at the end would
  // give a different string.
  s.write("ab\acd\a", [&] { seen += s.rowText(1).substr(0, 4) + "|"; });
  EXPECT_EQ(seen, "ab  |abcd|");
}

TEST(ScreenColours, WritesClearsAndScrollsUseTheCurrentColours) {
  Screen s;
  EXPECT_EQ(s.cell(1, 1).attribute, attributeOf(7, 0));  // start-up colours
  s.setColors(7, 1);
  s.clear();
  EXPECT_EQ(s.cell(25, 80), (Cell{' ', attributeOf(7, 1)}));
  // 23 is 16 + 7, so the attribute gets the blink bit 0x80 with foreground 7, and background 1
  // adds 0x10.
  s.setColors(23, 1);
  s.locate(24, 1);
  s.write(">");
  EXPECT_EQ(s.cell(24, 1), (Cell{'>', 0x80 | 0x10 | 0x07}));
  s.setColors(0, 4);
  // An empty line on row 24 writes no glyph but still scrolls: '>' moves to row 23 and the new row
  // 24 takes the colours set just before. Row 25 keeps those of the earlier clear.
  s.writeLine("");
  EXPECT_EQ(s.cell(23, 1).glyph, '>');
  EXPECT_EQ(s.cell(24, 1), (Cell{' ', attributeOf(0, 4)}));
  EXPECT_EQ(s.cell(24, 80), (Cell{' ', attributeOf(0, 4)}));
  EXPECT_EQ(s.cell(25, 1).attribute, attributeOf(7, 1));
  s.setColors(15, 12);  // background 8 to 15 shows as n mod 8
  EXPECT_EQ(s.attribute(), attributeOf(15, 4));
}

TEST(ScreenErrors, OutOfRangeColoursAndPositionsAreIllegalFunctionCalls) {
  // Each entry breaks one bound of one argument while the other argument stays valid, so each of
  // the eight limits is tested by itself.
  const struct {
    std::function<void(Screen&)> act;
    Place place;
  } cases[] = {
      {[](Screen& s) { s.setColors(32, 0); }, Place::setColors}, {[](Screen& s) { s.setColors(-1, 0); }, Place::setColors},
      {[](Screen& s) { s.setColors(7, 16); }, Place::setColors}, {[](Screen& s) { s.setColors(7, -1); }, Place::setColors},
      {[](Screen& s) { s.locate(0, 1); }, Place::locate},        {[](Screen& s) { s.locate(26, 1); }, Place::locate},
      {[](Screen& s) { s.locate(1, 0); }, Place::locate},        {[](Screen& s) { s.locate(1, 81); }, Place::locate},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE("case " + std::to_string(i + 1));
    Screen s;
    // Colours and position are set away from their starting values, so a refused call that reset
    // them would show as well as one that stored its bad argument.
    s.setColors(7, 1);
    s.locate(3, 3);
    EXPECT_TRUE(failsWith([&] { cases[i].act(s); }, ErrorMessage::illegalFunctionCall, cases[i].place));
    // A refused operation changes nothing.
    EXPECT_EQ(s.attribute(), attributeOf(7, 1));
    EXPECT_EQ(s.cursor(), (Position{3, 3}));
  }
  Screen s;
  // The highest accepted values, one below those refused above: 31 against 32, 15 against 16, 25
  // against 26 and 80 against 81.
  EXPECT_NO_THROW(s.setColors(31, 15));
  EXPECT_NO_THROW(s.locate(25, 80));
}

}  // namespace
}  // namespace svmenu
