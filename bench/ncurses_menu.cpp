// The benchmark's yardstick: a minimal curses program that draws the same
// main menu and prompt as svmenu's first pass and reads keys the way a curses
// program usually does (keypad on, the default escape delay). '5' draws the
// closing box and ends; every other key redraws the prompt, which curses
// itself finds unchanged.
#include <curses.h>

#include <clocale>
#include <string>
#include <string_view>

#include "console/cp437.h"
#include "menu/menu_entries.h"
#include "text/banner_lines.h"

namespace {

enum Pair : short { whiteOnBlue = 1, blackOnWhite = 2 };

std::string utf8(std::string_view cp437) {
  std::string out;
  for (const char c : cp437) out += svmenu::cp437ToUtf8(static_cast<unsigned char>(c));
  return out;
}

std::string repeated(unsigned char glyph, int count) {
  return std::string(static_cast<std::size_t>(count), static_cast<char>(glyph));
}

// Row and column from 1, as the menu counts them.
void put(int row, int column, std::string_view cp437, Pair pair, attr_t extra = A_NORMAL) {
  attrset(COLOR_PAIR(pair) | extra);
  mvaddstr(row - 1, column - 1, utf8(cp437).c_str());
}

void fill(Pair pair) {
  bkgdset(static_cast<chtype>(' ') | COLOR_PAIR(pair));
  erase();
}

void drawMainMenu(const svmenu::BannerLines& banner) {
  fill(whiteOnBlue);
  put(3, 10, std::string(60, ' '), blackOnWhite);
  put(4, 10, std::string(60, ' '), blackOnWhite);
  const std::string title = " " + banner.title + " ";
  put(3, 40 - static_cast<int>(title.size()) / 2, title, blackOnWhite);
  put(4, 16, banner.menuSubtitle, blackOnWhite);

  put(6, 10, "\xC9" + repeated(205, 58) + "\xBB", blackOnWhite);
  for (int row = 7; row <= 18; ++row) {
    put(row, 10, "\xBA", blackOnWhite);
    put(row, 69, "\xBA", blackOnWhite);
  }
  put(19, 10, "\xC8" + repeated(205, 58) + "\xBC", blackOnWhite);

  int row = 9;
  int number = 1;
  for (const std::string_view text : svmenu::MenuEntries::texts) {
    std::string line = " ";
    line += std::to_string(number++);
    line.append(50 - text.size(), '.');
    line += text;
    put(row, 15, line, whiteOnBlue);
    row += 2;
  }
}

void drawPrompt() {
  put(22, 22, " Please choose only from 1 to 5 ", blackOnWhite);
  put(22, 55, ">", whiteOnBlue, A_BLINK);
  put(22, 56, " ", whiteOnBlue);
  move(21, 55);
}

void drawClosingScreen(const svmenu::BannerLines& banner) {
  fill(whiteOnBlue);
  const std::string edge = repeated(205, 60);
  put(8, 10, "\xC9" + edge + "\xBB", whiteOnBlue);
  put(17, 10, "\xC8" + edge + "\xBC", whiteOnBlue);
  for (int row = 9; row <= 16; ++row) {
    put(row, 10, "\xBA", whiteOnBlue);
    put(row, 71, "\xBA", whiteOnBlue);
  }
  put(10, 29, banner.title, whiteOnBlue);
  put(11, 26, banner.closingNotice, whiteOnBlue);
  put(12, 28, banner.closingAdviceFirst, whiteOnBlue);
  put(13, 27, banner.closingAdviceSecond, whiteOnBlue);
  put(15, 15, banner.arrowLine, whiteOnBlue);
  move(22, 0);
}

}  // namespace

int main() {
  std::setlocale(LC_ALL, "");
  const svmenu::BannerLines banner = svmenu::buildBannerLines();
  initscr();
  cbreak();
  noecho();
  keypad(stdscr, TRUE);
  curs_set(0);
  start_color();
  init_pair(whiteOnBlue, COLOR_WHITE, COLOR_BLUE);
  init_pair(blackOnWhite, COLOR_BLACK, COLOR_WHITE);

  drawMainMenu(banner);
  for (;;) {
    drawPrompt();
    refresh();
    if (getch() == '5') break;
  }
  drawClosingScreen(banner);
  refresh();
  curs_set(1);
  endwin();
  return 0;
}
