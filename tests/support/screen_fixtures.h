/*
 * Holds the expected screens as pairs of pictures, one of glyphs and one of colour letters, and
 * turns them into Screen models. Each picture has 25 rows of 80 cells between bars, and a cell's
 * glyph and colour stand at the same place in both. The menu pictures leave row 22 blank;
 * menuAtThePrompt puts the prompt row into both before it builds the model and sets the cursor.
 * Its second form starts from the unmarked pair and draws check marks itself, so any set of
 * entries can be had without a further picture. The closing screen needs no colour picture, being
 * of one colour throughout.
 */
#pragma once
// The program's screens as pictures (see screen_picture.h for the legend),
// laid out from the menu's screen tables: the model tests and the tests
// through a terminal emulator compare against the same pictures.
#include <initializer_list>
#include <string>
#include <string_view>

#include "support/screen_picture.h"

namespace svmenu::testing {

// The main menu as the operator sees it before the prompt is written. Legend
// in support/screen_picture.h: b white on blue, w black on white, r white on
// red; box glyphs and the check mark as their look-alikes.
inline constexpr std::string_view unmarkedGlyphs = R"pic(
    |                                                                                |
    |                                                                                |
    |                           Backup Menu for SAVANTOR                             |
    |               Press the number of a job to back up or restore C:               |
    |                                                                                |
    |         ╔══════════════════════════════════════════════════════════╗           |
    |         ║                                                          ║           |
    |         ║                                                          ║           |
    |         ║     1.......................FULL Backup of Drive C:      ║           |
    |         ║                                                          ║           |
    |         ║     2...............DAILY (don't reset archive bit)      ║           |
    |         ║                                                          ║           |
    |         ║     3......INCREMENTAL (append to last FULL backup)      ║           |
    |         ║                                                          ║           |
    |         ║     4..............................RESTORE Drive C:      ║           |
    |         ║                                                          ║           |
    |         ║     5............................End -- Quit to DOS      ║           |
    |         ║                                                          ║           |
    |         ╚══════════════════════════════════════════════════════════╝           |
    |                                                                                |
    |                                                                                |
    |                                                                                |
    |                                                                                |
    |                                                                                |
    |                                                                                |
)pic";

// Rows 3 and 4 are a white band from column 10 to column 69, exactly as wide as the box below: 9
// blue cells, 60 white ones, 11 blue ones. The box's border is black on white too, in full on rows
// 6 and 19 and only in columns 10 and 69 on the rows between, while its inside stays blue. A
// change to the box's place or width in the glyphs has to be made here as well, cell for cell.
inline constexpr std::string_view unmarkedColours = R"pic(
    |bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb|
    |bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb|
    |bbbbbbbbbwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwbbbbbbbbbbb|
    |bbbbbbbbbwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwbbbbbbbbbbb|
    |bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb|
    |bbbbbbbbbwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwbbbbbbbbbbb|
    |bbbbbbbbbwbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbwbbbbbbbbbbb|
    |bbbbbbbbbwbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbwbbbbbbbbbbb|
    |bbbbbbbbbwbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbwbbbbbbbbbbb|
    |bbbbbbbbbwbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbwbbbbbbbbbbb|
    |bbbbbbbbbwbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbwbbbbbbbbbbb|
    |bbbbbbbbbwbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbwbbbbbbbbbbb|
    |bbbbbbbbbwbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbwbbbbbbbbbbb|
    |bbbbbbbbbwbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbwbbbbbbbbbbb|
    |bbbbbbbbbwbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbwbbbbbbbbbbb|
    |bbbbbbbbbwbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbwbbbbbbbbbbb|
    |bbbbbbbbbwbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbwbbbbbbbbbbb|
    |bbbbbbbbbwbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbwbbbbbbbbbbb|
    |bbbbbbbbbwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwbbbbbbbbbbb|
    |bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb|
    |bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb|
    |bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb|
    |bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb|
    |bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb|
    |bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb|
)pic";

// The same with the jobs of entries 1 and 3 run: only row 9 and row 13,
// column 14 change.
inline constexpr std::string_view markedGlyphs = R"pic(
    |                                                                                |
    |                                                                                |
    |                           Backup Menu for SAVANTOR                             |
    |               Press the number of a job to back up or restore C:               |
    |                                                                                |
    |         ╔══════════════════════════════════════════════════════════╗           |
    |         ║                                                          ║           |
    |         ║                                                          ║           |
    |         ║   √ 1.......................FULL Backup of Drive C:      ║           |
    |         ║                                                          ║           |
    |         ║     2...............DAILY (don't reset archive bit)      ║           |
    |         ║                                                          ║           |
    |         ║   √ 3......INCREMENTAL (append to last FULL backup)      ║           |
    |         ║                                                          ║           |
    |         ║     4..............................RESTORE Drive C:      ║           |
    |         ║                                                          ║           |
    |         ║     5............................End -- Quit to DOS      ║           |
    |         ║                                                          ║           |
    |         ╚══════════════════════════════════════════════════════════╝           |
    |                                                                                |
    |                                                                                |
    |                                                                                |
    |                                                                                |
    |                                                                                |
    |                                                                                |
)pic";

// Differs from the unmarked colours in two cells only, the r in column 14 of rows 9 and 13, where
// the glyph picture has its check marks. The column follows from the row: 9 cells of margin, the
// border in column 10, three blue cells, then the mark. The blank between the mark and the entry's
// digit stays blue.
inline constexpr std::string_view markedColours = R"pic(
    |bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb|
    |bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb|
    |bbbbbbbbbwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwbbbbbbbbbbb|
    |bbbbbbbbbwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwbbbbbbbbbbb|
    |bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb|
    |bbbbbbbbbwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwbbbbbbbbbbb|
    |bbbbbbbbbwbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbwbbbbbbbbbbb|
    |bbbbbbbbbwbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbwbbbbbbbbbbb|
    |bbbbbbbbbwbbbrbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbwbbbbbbbbbbb|
    |bbbbbbbbbwbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbwbbbbbbbbbbb|
    |bbbbbbbbbwbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbwbbbbbbbbbbb|
    |bbbbbbbbbwbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbwbbbbbbbbbbb|
    |bbbbbbbbbwbbbrbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbwbbbbbbbbbbb|
    |bbbbbbbbbwbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbwbbbbbbbbbbb|
    |bbbbbbbbbwbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbwbbbbbbbbbbb|
    |bbbbbbbbbwbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbwbbbbbbbbbbb|
    |bbbbbbbbbwbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbwbbbbbbbbbbb|
    |bbbbbbbbbwbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbwbbbbbbbbbbb|
    |bbbbbbbbbwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwbbbbbbbbbbb|
    |bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb|
    |bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb|
    |bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb|
    |bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb|
    |bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb|
    |bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb|
)pic";

// The closing box as it stays on the display, every cell white on blue.
// Legend in support/screen_picture.h.
inline constexpr std::string_view closingGlyphs = R"pic(
    |                                                                                |
    |                                                                                |
    |                                                                                |
    |                                                                                |
    |                                                                                |
    |                                                                                |
    |                                                                                |
    |         ╔════════════════════════════════════════════════════════════╗         |
    |         ║                                                            ║         |
    |         ║                  Backup Menu for SAVANTOR                  ║         |
    |         ║               The backup menu is now closed.               ║         |
    |         ║                 Keep your backup disks safe                ║         |
    |         ║                and label them with the date                ║         |
    |         ║                                                            ║         |
    |         ║    ==► Start this menu again for your next backup. ◄==     ║         |
    |         ║                                                            ║         |
    |         ╚════════════════════════════════════════════════════════════╝         |
    |                                                                                |
    |                                                                                |
    |                                                                                |
    |                                                                                |
    |                                                                                |
    |                                                                                |
    |                                                                                |
    |                                                                                |
)pic";

// Row 22 while the menu waits for a key: the prompt black on white, a blue
// blank, the blinking marker, blue blanks; the cursor just after the marker.
inline const std::string promptRowGlyphs =
    std::string(21, ' ') + " Please choose only from 1 to 5 " + " >" + std::string(25, ' ');
// Has to stay as long as the glyph row, letter for cell: 21 blue cells, 32 for the prompt with the
// blank at each of its ends, 2 for the blue blank and the marker, and 25 blue ones make 80. A
// prompt of another length changes the 32 here and the 25 in both rows, and moves the cursor
// below.
inline const std::string promptRowColours =
    std::string(21, 'b') + std::string(32, 'w') + "bB" + std::string(25, 'b');
// Row first, then column, both counted from 1. The margin, the prompt and the marker with its
// blank take 21 + 32 + 2 = 55 columns, so the marker stands in column 55 and the cursor in 56.
inline constexpr Position menuPromptCursor{22, 56};

// The main menu (unmarked or marked pictures) with the prompt on row 22.
inline Screen menuAtThePrompt(std::string_view glyphs, std::string_view colours) {
  // Row 22 is replaced in both pictures, since a prompt put only into the glyphs would keep the
  // blue of the empty row. The two views must be a matching pair, unmarked with unmarked or marked
  // with marked; nothing here checks that.
  return screenFromPictures(withRow(glyphs, 22, promptRowGlyphs), withRow(colours, 22, promptRowColours),
                            menuPromptCursor);
}

// The same with the check marks of the entries in `marked`: the mark glyph
// white on red in column 14 of the entry's row, as the marked pictures show
// those of entries 1 and 3.
inline Screen menuAtThePrompt(std::initializer_list<int> marked) {
  // Starts without marks, so an empty list gives the plain menu at its prompt. The marks are added
  // to the finished model and not to the pictures, which leaves the prompt row as it was.
  Screen screen = menuAtThePrompt(unmarkedGlyphs, unmarkedColours);
  // The order of the entries makes no difference, and one named twice just has the same cell drawn
  // again. The numbers should be those of the menu, 1 to 5: a 6 would give row 19 and put the mark
  // into the box's bottom border.
  for (const int entry : marked) {
    // Entries stand on every second row from row 9: entry 1 gives 7 + 2 = 9, entry 3 gives 13 and
    // entry 5 gives 17.
    screen.locate(7 + 2 * entry, 14);
    // Foreground 7 and background 4 in the PC's text colours, the white on red that the marked
    // pictures write as r.
    screen.setColors(7, 4);
    // The check mark's byte in code page 437, which the pictures show as its look-alike √.
    screen.write("\xFB");
  }
  // Drawing the marks moved the cursor, after entry 3 to row 13 for example. It goes back to its
  // place behind the marker, where the menu waits for a key.
  screen.locate(menuPromptCursor.row, menuPromptCursor.column);
  return screen;
}

// The closing screen as it stays, the cursor on row 23.
inline Screen closingScreenShown() { return screenFromPictures(closingGlyphs, uniformColours('b'), {23, 1}); }

}  // namespace svmenu::testing
