#pragma once
// Expected screens written as pictures, so that a test shows the screen it
// expects.
//
// A picture is 25 lines, one per row, each framed by '|' on both sides with
// exactly 80 cells between: "|<80 cells>|". Leading blanks before the first
// '|' and lines that do not start with '|' (comments, empty lines) are
// skipped, so a picture can sit indented in a raw string literal.
//
// Glyph pictures: printable ASCII stands for itself; other code page 437
// glyphs are written as their Unicode look-alikes:
//   ╔ 201  ═ 205  ╗ 187  ║ 186  ╚ 200  ╝ 188  √ 251  ► 16  ◄ 17
//
// Colour pictures: one letter per cell for a colour pair (foreground on
// background):
//   b  7 on 1   white on blue
//   w  0 on 7   black on white
//   r  7 on 4   white on red
//   k  7 on 0   white on black (the start-up colours)
//   B  23 on 1  blinking white on blue
#include <string>
#include <string_view>
#include <vector>

#include "console/screen.h"

namespace svmenu::testing {

struct CellDifference {
  int row;
  int column;
  std::string what;  // e.g. "glyph 32, want 251; colours 7 on 1, want 7 on 4"
};

// The 25 rows of a glyph picture as code page 437 bytes, 80 to a row.
// Throws std::invalid_argument for a malformed picture or an unknown glyph.
std::vector<std::string> glyphRows(std::string_view picture);

// The 25 rows of a colour picture as attributes (attributeOf), 80 to a row.
// Throws std::invalid_argument for a malformed picture or an unknown letter.
std::vector<std::vector<std::uint8_t>> colourRows(std::string_view picture);

// A colour picture with the same letter in every cell.
std::string uniformColours(char letter);

// A screen model holding the pictures' cells, with the cursor at `cursor`,
// for comparing a terminal's screen with the pictures.
Screen screenFromPictures(std::string_view glyphPicture, std::string_view colourPicture, Position cursor);

// A picture with one row's 80 cells replaced.
std::string withRow(std::string_view picture, int row, std::string_view cells);

// Every cell of the screen that differs from the pictures, row by row.
std::vector<CellDifference> screenDifferences(const Screen& screen, std::string_view glyphPicture,
                                              std::string_view colourPicture);

// The differences as text, one line each, at most `limit` of them.
std::string describe(const std::vector<CellDifference>& differences, std::size_t limit = 20);

}  // namespace svmenu::testing
