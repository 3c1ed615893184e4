#include "ansi/presenter.h"

#include <algorithm>
#include <limits>

#include "ansi/control_sequences.h"
#include "ansi/pen.h"

namespace svmenu {

namespace {

constexpr std::size_t never = std::numeric_limits<std::size_t>::max();

}  // namespace

Presenter::Presenter(GlyphTable glyphs, TerminalFeatures features, int rows, int columns)
    : glyphs_(glyphs), features_(features), rows_(rows), columns_(columns) {}

void Presenter::forget() {
  contentsKnown_ = false;
  pen_.reset();
  cursorRow_ = 0;
  cursorColumn_ = 0;
}

void Presenter::assumeUnchanged() {
  forget();
  contentsKnown_ = true;
}

void Presenter::resize(int rows, int columns) {
  rows_ = rows;
  columns_ = columns;
  forget();
}

void Presenter::setPen(std::uint8_t attribute, std::string& out) {
  appendPenChange(out, pen_, attribute);
  pen_ = attribute;
}

void Presenter::resetPen(std::string& out) {
  out += defaultRendition;
  pen_.reset();
}

void Presenter::present(const Screen& screen, std::string& out) {
  if (!contentsKnown_) repaintStart(screen, out);
  for (int row = 1; row <= screenRows; ++row) presentRow(screen, row, out);
  const Position cursor = screen.cursor();
  moveTo(cursor.row, cursor.column, out);
}

bool Presenter::canErase(std::uint8_t attribute) const {
  // A blinking blank is left to be written: emulators differ on whether an
  // erased cell takes the blink attribute.
  return features_.backgroundColourErase && !blinks(attribute) &&
         (columns_ == screenColumns || features_.eraseCharacters);
}

std::size_t Presenter::eraseLength(int column) const {
  // EL only where the row ends at column 80; on a wider terminal it would
  // paint past the picture, so ECH there.
  return columns_ == screenColumns ? eraseLineRest.size() : countedSequenceLength(screenColumns - column + 1);
}

// A repaint begins by erasing the whole terminal, so nothing of what it showed
// stays beside or below the picture. With background-colour erase, the erase
// is made in the colour most of the picture's blanks have, and only the
// other cells are drawn.
void Presenter::repaintStart(const Screen& screen, std::string& out) {
  std::array<int, 256> blanks{};
  for (int row = 1; row <= screenRows; ++row)
    for (const Cell& cell : screen.row(row))
      if (cell.glyph == ' ') ++blanks[cell.attribute];
  const auto fill = static_cast<std::uint8_t>(std::max_element(blanks.begin(), blanks.end()) - blanks.begin());

  const bool eraseInFill = features_.backgroundColourErase && !blinks(fill) && blanks[fill] > 0;
  if (eraseInFill)
    setPen(fill, out);
  else
    resetPen(out);
  appendCursorPosition(out, 1, 1);
  out += eraseDisplay;
  for (auto& row : shadow_) row.fill(eraseInFill ? ShadowCell{Cell{' ', fill}, true} : ShadowCell{});
  cursorRow_ = 1;
  cursorColumn_ = 1;
  if (eraseInFill && (rows_ > screenRows || columns_ > screenColumns)) {
    // Beside and below the picture the terminal keeps its own colours.
    resetPen(out);
    if (columns_ > screenColumns)
      for (int row = 1; row <= screenRows; ++row) {
        moveTo(row, screenColumns + 1, out);
        out += eraseLineRest;
      }
    if (rows_ > screenRows) {
      moveTo(screenRows + 1, 1, out);
      out += eraseBelow;
    }
  }
  contentsKnown_ = true;
}

bool Presenter::dirty(const Screen::Row& model, int row, int column) const {
  const ShadowCell& shown = shadow_[row - 1][column - 1];
  return !shown.known || shown.cell != model[column - 1];
}

void Presenter::presentRow(const Screen& screen, int row, std::string& out) {
  const Screen::Row& model = screen.row(row);
  int first = 1;
  while (first <= screenColumns && !dirty(model, row, first)) ++first;
  if (first > screenColumns) return;
  int last = screenColumns;
  while (!dirty(model, row, last)) --last;

  // A row that ends in blanks of one colour: erase from the first changed
  // cell of that run, when the erase is shorter than writing the blanks.
  int eraseFrom = 0;
  const Cell& end = model[screenColumns - 1];
  if (end.glyph == ' ' && canErase(end.attribute)) {
    int runStart = screenColumns;
    while (runStart > 1 && model[runStart - 2] == end) --runStart;
    const int start = std::max(runStart, first);
    if (start <= last) {
      const auto writeCost = static_cast<std::size_t>(last - start + 1);
      if (eraseLength(start) < writeCost) eraseFrom = start;
    }
  }

  const int drawEnd = eraseFrom ? eraseFrom - 1 : last;
  int column = first;
  while (column <= drawEnd) {
    if (!dirty(model, row, column)) {
      ++column;
      continue;
    }
    // A run of one cell repeated, ending at its last changed cell.
    int count = 1;
    while (column + count <= drawEnd && model[column + count - 1] == model[column - 1]) ++count;
    while (count > 1 && !dirty(model, row, column + count - 1)) --count;
    int next = column + count;
    while (next <= drawEnd && !dirty(model, row, next)) ++next;
    approach(model, row, column, out);
    emitRun(row, column, count, model[column - 1], next <= drawEnd || eraseFrom != 0, out);
    column += count;
  }

  if (eraseFrom) {
    approach(model, row, eraseFrom, out);
    setPen(end.attribute, out);
    if (columns_ == screenColumns)
      out += eraseLineRest;
    else
      appendEraseCharacters(out, screenColumns - eraseFrom + 1);
    for (int c = eraseFrom; c <= screenColumns; ++c) shadow_[row - 1][c - 1] = ShadowCell{end, true};
  }
}

void Presenter::emitRun(int row, int column, int count, const Cell& cell, bool more, std::string& out) {
  setPen(cell.attribute, out);
  const std::string_view glyph = glyphs_.bytes(cell.glyph);
  const std::size_t plain = static_cast<std::size_t>(count) * glyph.size();
  // ECH leaves the cursor where it was: what follows in the row pays a move.
  const std::size_t erase = cell.glyph == ' ' && features_.eraseCharacters && features_.backgroundColourErase &&
                                    !blinks(cell.attribute)
                                ? countedSequenceLength(count) + (more ? countedSequenceLength(count) : 0)
                                : never;

  for (int c = column; c < column + count; ++c) shadow_[row - 1][c - 1] = ShadowCell{cell, true};
  if (erase < plain) {
    appendEraseCharacters(out, count);
    return;
  }
  for (int i = 0; i < count; ++i) out += glyph;
  advance(row, column + count);
}

// Moves to a cell of the row; a short gap of unchanged cells in the current
// pen is written over when that is shorter than the move.
void Presenter::approach(const Screen::Row& model, int row, int column, std::string& out) {
  if (cursorRow_ == row && cursorColumn_ > 0 && cursorColumn_ < column && pen_) {
    const std::size_t move = moveLength(row, column);
    std::size_t cost = 0;
    int c = cursorColumn_;
    for (; c < column; ++c) {
      const Cell& cell = model[c - 1];
      if (cell.attribute != *pen_) break;
      cost += glyphs_.bytes(cell.glyph).size();
      if (cost >= move) break;
    }
    if (c == column && cost < move) {
      for (c = cursorColumn_; c < column; ++c) {
        out += glyphs_.bytes(model[c - 1].glyph);
        shadow_[row - 1][c - 1] = ShadowCell{model[c - 1], true};
      }
      cursorColumn_ = column;
      return;
    }
  }
  moveTo(row, column, out);
}

void Presenter::appendMove(int row, int column, std::string& out) const {
  if (cursorRow_ == row && cursorColumn_ == column) return;
  if (cursorRow_ == row && cursorColumn_ > 0) {
    const int distance = column > cursorColumn_ ? column - cursorColumn_ : cursorColumn_ - column;
    if (countedSequenceLength(distance) < cursorPositionLength(row, column)) {
      if (column > cursorColumn_)
        appendCursorForward(out, distance);
      else
        appendCursorBackward(out, distance);
      return;
    }
  }
  appendCursorPosition(out, row, column);
}

std::size_t Presenter::moveLength(int row, int column) const {
  std::string move;
  appendMove(row, column, move);
  return move.size();
}

void Presenter::moveTo(int row, int column, std::string& out) {
  appendMove(row, column, out);
  cursorRow_ = row;
  cursorColumn_ = column;
}

// The cursor after writing up to column - 1. Past column 80 of an 80-column
// terminal the cursor waits for the wrap: its place is taken as unknown, so
// the next move is a full position.
void Presenter::advance(int row, int column) {
  if (column > screenColumns && columns_ == screenColumns) {
    cursorRow_ = 0;
    cursorColumn_ = 0;
    return;
  }
  cursorRow_ = row;
  cursorColumn_ = column;
}

}  // namespace svmenu
