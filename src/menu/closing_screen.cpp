#include "menu/closing_screen.h"

#include <string>
#include <string_view>

#include "text/line_builders.h"

namespace svmenu {

namespace {
constexpr char verticalBar = '\xBA';  // 186
constexpr int boxLeft = 10;
constexpr int boxRight = 71;
}  // namespace

// The box and its lines are written one row under the other from row 8, in
// the colours the prompt left (white on blue); the side bars come last, over
// the lines' leading blanks in column 10.
void drawClosingScreen(Console& console, const BannerLines& banner) {
  console.clearScreen();
  console.locate(8, 1);
  console.writeLine(centerLine(frameTop(60, 0)));
  console.writeLine("");
  console.writeLine(centerLine(banner.title));
  console.writeLine(centerLine(banner.closingNotice));
  console.writeLine(centerLine(" " + banner.closingAdviceFirst));
  console.writeLine(centerLine(banner.closingAdviceSecond));
  console.writeLine("");
  console.writeLine(centerLine(banner.arrowLine));
  console.writeLine("");
  console.writeLine(centerLine(frameBottom(60, 0)));
  const std::string_view bar(&verticalBar, 1);
  for (int row = 9; row <= 16; ++row) {
    console.locate(row, boxLeft);
    console.write(bar);
    console.locate(row, boxRight);
    console.writeLine(bar);
  }
  console.locate(23, 1);
  console.endProgram(0);
}

}  // namespace svmenu
