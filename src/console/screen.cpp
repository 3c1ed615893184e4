/*
 * Keeps a grid of cells in memory and moves a cursor through it as text comes in. write sends
 * glyphs to put and turns control codes into cursor moves, line ends or a clear, and lineEnd
 * scrolls when the row is 24 or more. wrapPending_ ties them together: put sets it on filling
 * column 80 and leaves column_ there. Code that puts the cursor elsewhere drops the flag, or the
 * next glyph would first make a stray line end.
 */
#include "console/screen.h"

#include <algorithm>

#include "base/fatal_error.h"

namespace svmenu {

Screen::Screen() { clear(); }

void Screen::clear() {
  for (auto& r : rows_) r.fill(Cell{' ', attribute_});
  row_ = 1;
  column_ = 1;
  wrapPending_ = false;
}

void Screen::setColors(int foreground, int background) {
  if (foreground < 0 || foreground > 31 || background < 0 || background > 15)
    throw FatalError(ErrorMessage::illegalFunctionCall, Place::setColors);
  foreground_ = foreground;
  background_ = background;
  attribute_ = attributeOf(foreground, background);
}

void Screen::locate(int row, int column) {
  if (row < 1 || row > screenRows || column < 1 || column > screenColumns)
    throw FatalError(ErrorMessage::illegalFunctionCall, Place::locate);
  row_ = row;
  column_ = column;
  wrapPending_ = false;
}

void Screen::scroll() {
  // The ranges overlap, which std::move permits because the destination starts before the source.
  // rows_[24], the bottom row, lies outside both.
  std::move(rows_.begin() + 1, rows_.begin() + scrollingRows, rows_.begin());
  rows_[scrollingRows - 1].fill(Cell{' ', attribute_});
}

void Screen::lineEnd() {
  wrapPending_ = false;
  column_ = 1;
  if (row_ >= scrollingRows) {
    scroll();
    row_ = scrollingRows;
  } else {
    ++row_;
  }
}

void Screen::settleCursor() {
  if (wrapPending_) lineEnd();
}

void Screen::placeCursor(Position position) {
  row_ = std::clamp(position.row, 1, screenRows);
  column_ = std::clamp(position.column, 1, screenColumns);
  wrapPending_ = false;
}

void Screen::put(std::uint8_t glyph) {
  if (wrapPending_) lineEnd();
  rows_[row_ - 1][column_ - 1] = Cell{glyph, attribute_};
  if (column_ == screenColumns)
    wrapPending_ = true;
  else
    ++column_;
}

void Screen::write(std::string_view text, const std::function<void()>& onBell) {
  // From column 75 the room is 80 - 75 + 1 = 6. A pending wrap counts as column 1, so no line end
  // is made here and put makes it.
  const auto room = static_cast<std::size_t>(screenColumns - cursorColumn() + 1);
  if (text.size() > room && cursorColumn() != 1) lineEnd();

  for (const char c : text) {
    const auto code = static_cast<std::uint8_t>(c);
    switch (code) {
      case 7:
        if (onBell) onBell();
        break;
      case 9:
        // At least one blank is written, so a tab in column 9 goes on to 17. Without the
        // wrapPending_ test the loop would run into the next row, as column_ stays 80 and 79 % 8
        // is 7.
        do put(' ');
        while (!wrapPending_ && (column_ - 1) % 8 != 0);
        break;
      case 10:
      case 13:
        lineEnd();
        break;
      case 11:
        row_ = 1;
        column_ = 1;
        wrapPending_ = false;
        break;
      case 12:
        clear();
        break;
      case 28:
        // A pending wrap survives this code, while codes 29 to 31 drop it.
        if (!wrapPending_ && column_ < screenColumns) ++column_;
        break;
      case 29:
        wrapPending_ = false;
        if (column_ > 1) --column_;
        break;
      case 30:
        wrapPending_ = false;
        if (row_ > 1) --row_;
        break;
      case 31:
        wrapPending_ = false;
        if (row_ < scrollingRows) ++row_;
        break;
      default:
        put(code);
    }
  }
}

void Screen::writeLine(std::string_view text, const std::function<void()>& onBell) {
  write(text, onBell);
  lineEnd();
}

std::string Screen::rowText(int row) const {
  std::string text;
  for (const Cell& c : rows_[row - 1]) text.push_back(static_cast<char>(c.glyph));
  return text;
}

}  // namespace svmenu
