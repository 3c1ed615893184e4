/* The benchmark's yardstick: the lightest curses program a C programmer
 * would write to draw the same main menu and prompt as svmenu's first pass,
 * reading keys the way a curses program usually does (keypad on, the
 * default escape delay). '5' draws the closing box and ends; every other
 * key redraws the prompt, which curses itself finds unchanged. It links
 * only libc and ncurses; its texts come from yardstick_texts.h, made at
 * build time from the menu's own. */
#define _XOPEN_SOURCE_EXTENDED 1
#include <curses.h>
#include <locale.h>

#include "yardstick_texts.h"

enum { WHITE_ON_BLUE = 1, BLACK_ON_WHITE = 2 };

static const char *const entry_lines[] = {ENTRY_LINES};

/* Row and column from 1, as the menu counts them. */
static void put(int row, int column, const char *text, short pair, attr_t extra) {
  attrset(COLOR_PAIR(pair) | extra);
  mvaddstr(row - 1, column - 1, text);
}

static void fill(short pair) {
  bkgdset((chtype)' ' | COLOR_PAIR(pair));
  erase();
}

/* A double-line frame from `top` to `bottom` and `left` to `right`. */
static void frame(int top, int bottom, int left, int right, short pair) {
  attrset(COLOR_PAIR(pair));
  mvadd_wch(top - 1, left - 1, WACS_D_ULCORNER);
  hline_set(WACS_D_HLINE, right - left - 1);
  mvadd_wch(top - 1, right - 1, WACS_D_URCORNER);
  mvvline_set(top, left - 1, WACS_D_VLINE, bottom - top - 1);
  mvvline_set(top, right - 1, WACS_D_VLINE, bottom - top - 1);
  mvadd_wch(bottom - 1, left - 1, WACS_D_LLCORNER);
  hline_set(WACS_D_HLINE, right - left - 1);
  mvadd_wch(bottom - 1, right - 1, WACS_D_LRCORNER);
}

static void draw_main_menu(void) {
  unsigned entry;
  fill(WHITE_ON_BLUE);
  attrset(COLOR_PAIR(BLACK_ON_WHITE));
  mvhline(2, 9, ' ', 60);
  mvhline(3, 9, ' ', 60);
  put(3, TITLE_COLUMN, " " TITLE " ", BLACK_ON_WHITE, A_NORMAL);
  put(4, 16, MENU_SUBTITLE, BLACK_ON_WHITE, A_NORMAL);
  frame(6, 19, 10, 69, BLACK_ON_WHITE);
  for (entry = 0; entry < sizeof entry_lines / sizeof entry_lines[0]; ++entry)
    put(9 + 2 * (int)entry, 15, entry_lines[entry], WHITE_ON_BLUE, A_NORMAL);
}

static void draw_prompt(void) {
  put(22, 22, " Please choose only from 1 to 5 ", BLACK_ON_WHITE, A_NORMAL);
  put(22, 55, ">", WHITE_ON_BLUE, A_BLINK);
  put(22, 56, " ", WHITE_ON_BLUE, A_NORMAL);
  move(21, 55);
}

static void draw_closing_screen(void) {
  fill(WHITE_ON_BLUE);
  frame(8, 17, 10, 71, WHITE_ON_BLUE);
  put(10, 29, TITLE, WHITE_ON_BLUE, A_NORMAL);
  put(11, 26, CLOSING_NOTICE, WHITE_ON_BLUE, A_NORMAL);
  put(12, 28, CLOSING_ADVICE_FIRST, WHITE_ON_BLUE, A_NORMAL);
  put(13, 27, CLOSING_ADVICE_SECOND, WHITE_ON_BLUE, A_NORMAL);
  put(15, 15, ARROW_LINE, WHITE_ON_BLUE, A_NORMAL);
  move(22, 0);
}

int main(void) {
  setlocale(LC_ALL, "");
  initscr();
  cbreak();
  noecho();
  keypad(stdscr, TRUE);
  curs_set(0);
  start_color();
  init_pair(WHITE_ON_BLUE, COLOR_WHITE, COLOR_BLUE);
  init_pair(BLACK_ON_WHITE, COLOR_BLACK, COLOR_WHITE);

  draw_main_menu();
  for (;;) {
    draw_prompt();
    refresh();
    if (getch() == '5') break;
  }
  draw_closing_screen();
  refresh();
  curs_set(1);
  endwin();
  return 0;
}
