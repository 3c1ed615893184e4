#pragma once
// The console's screen model: 25 rows of 80 cells, each a code page 437 byte
// and a PC colour attribute, with the cursor and the current colours. It knows
// nothing of terminals; the terminal side presents it (see terminal.h).
//
// Write rules, as the PC's text console keeps them:
//  - write: if the text is longer than the room left in the row and the cursor
//    is not in column 1, a line end comes first. Past column 80 the text goes
//    on in column 1 of the next row.
//  - Filling column 80 leaves the wrap pending, as a PC and an xterm both do:
//    cursorColumn() then reads 1, and the line end is made when the next glyph
//    arrives. A line end while the wrap is pending makes only the one line end,
//    so a line of exactly 80 characters written with writeLine takes one row,
//    and filling the bottom-right cell never scrolls the screen by itself.
//  - A line end goes to column 1 of the next row; on row 24 or 25 it scrolls
//    rows 1 to 24 up by one (the new row 24 blank in the current colours) and
//    the cursor goes to row 24. Row 25 never scrolls.
//
// Control codes in write (every other byte, 16 and 17 included, is a glyph):
//    7  bell: one beep, nothing written
//    9  tab: blanks up to the next tab stop (columns 9, 17, ..., 73); from
//       column 73 on, blanks to the end of the row
//   10  line feed: a line end
//   11  home: cursor to row 1, column 1
//   12  form feed: clears the screen in the current colours, cursor home
//   13  carriage return: a line end (the PC console starts a new line on CR)
//   28  cursor right, stopping at column 80
//   29  cursor left, stopping at column 1
//   30  cursor up, stopping at row 1
//   31  cursor down, stopping at row 24 (from row 25 it stays)
// Codes 8 and 14 to 27 are glyphs.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace svmenu {

inline constexpr int screenRows = 25;
inline constexpr int screenColumns = 80;
inline constexpr int scrollingRows = 24;

struct Position {
  int row;
  int column;
  friend bool operator==(const Position&, const Position&) = default;
};

// A PC text attribute: bits 0-3 foreground, 4-6 background, 7 blink.
struct Cell {
  std::uint8_t glyph = ' ';
  std::uint8_t attribute = 0x07;
  friend bool operator==(const Cell&, const Cell&) = default;
};

// The attribute for foreground 0..31 (16..31 blink) on background 0..15
// (shown as n mod 8).
constexpr std::uint8_t attributeOf(int foreground, int background) {
  return static_cast<std::uint8_t>((foreground & 0x0F) | ((background & 0x07) << 4) |
                                   (foreground >= 16 ? 0x80 : 0));
}
constexpr int foregroundOf(std::uint8_t attribute) { return attribute & 0x0F; }
constexpr int backgroundOf(std::uint8_t attribute) { return (attribute >> 4) & 0x07; }
constexpr bool blinks(std::uint8_t attribute) { return (attribute & 0x80) != 0; }

class Screen {
public:
  using Row = std::array<Cell, screenColumns>;

  Screen();

  void clear();
  // Throw FatalError "Illegal function call" when out of range.
  void setColors(int foreground, int background);
  void locate(int row, int column);
  // onBell is called for each code 7, in its place in the text.
  void write(std::string_view text, const std::function<void()>& onBell = {});
  void writeLine(std::string_view text, const std::function<void()>& onBell = {});
  void lineEnd();

  int cursorColumn() const { return wrapPending_ ? 1 : column_; }
  // Where the terminal shows the cursor: on column 80 while a wrap is pending.
  Position cursor() const { return {row_, column_}; }
  // Makes a pending wrap's line end now (before a child writes from here).
  void settleCursor();
  // Puts the cursor where a child left it (row and column clamped to the screen).
  void placeCursor(Position position);

  std::uint8_t attribute() const { return attribute_; }
  int foreground() const { return foreground_; }
  int background() const { return background_; }

  const Cell& cell(int row, int column) const { return rows_[row - 1][column - 1]; }
  const Row& row(int row) const { return rows_[row - 1]; }
  // The glyph bytes of a row, for tests and diagnostics.
  std::string rowText(int row) const;

private:
  void put(std::uint8_t glyph);
  void scroll();

  std::array<Row, screenRows> rows_{};
  int row_ = 1;
  int column_ = 1;
  bool wrapPending_ = false;
  int foreground_ = 7;
  int background_ = 0;
  std::uint8_t attribute_ = attributeOf(7, 0);
};

}  // namespace svmenu
