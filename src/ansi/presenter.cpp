#include "ansi/presenter.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "ansi/control_sequences.h"
#include "ansi/pen.h"

namespace svmenu {

namespace {

// Two rows of cells compared as the bytes they are (a cell is two bytes, with
// no padding between them).
bool sameCells(const Screen::Row& a, const Screen::Row& b) {
  static_assert(sizeof(Cell) == 2 && sizeof(Screen::Row) == 2 * screenColumns);
  return std::memcmp(a.data(), b.data(), sizeof(Screen::Row)) == 0;
}

// Two cells compared as the one 16-bit value each makes, in one step where
// Cell's own comparison takes a byte at a time.
std::uint16_t bitsOf(const Cell& cell) {
  std::uint16_t bits;
  std::memcpy(&bits, &cell, sizeof bits);
  return bits;
}
bool same(const Cell& a, const Cell& b) { return bitsOf(a) == bitsOf(b); }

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

// The cells that differ are drawn one pen at a time, each pen set once: the
// terminal's pen first, then every other in the order its first changed cell
// comes, row by row. Cells do not cover one another, so the order of the
// pens changes nothing on the screen; it only spares pen changes, which cost
// more than the moves a pen's second pass over a row needs.
void Presenter::present(const Screen& screen, std::string& out) {
  if (!contentsKnown_) {
    out.reserve(out.size() + 4096);  // a whole picture, in one allocation
    repaintStart(screen, out);
  }

  // For each pen of a changed cell, the first and last such cell of each
  // row (0: none), in the order the pens are first met.
  struct PenCells {
    std::uint8_t pen;
    std::array<std::pair<std::uint8_t, std::uint8_t>, screenRows> columns;
  };
  std::vector<PenCells> pens;
  pens.reserve(8);  // a picture has few, and their growth copies them
  std::array<std::uint16_t, 256> slot{};  // 1 + the pen's place in `pens`; 0: not met
  for (int row = 1; row <= screenRows; ++row) {
    const Screen::Row& model = screen.row(row);
    const bool allKnown = rowKnown_[row - 1];
    const Screen::Row& shown = shown_[row - 1];
    if (allKnown && sameCells(model, shown)) continue;
    for (int column = 1; column <= screenColumns; ++column) {
      // In a row whose every cell is known, a cell has changed when it differs.
      if (allKnown ? same(shown[column - 1], model[column - 1]) : !dirty(model, row, column)) continue;
      const std::uint8_t attribute = model[column - 1].attribute;
      if (slot[attribute] == 0) {
        pens.push_back({attribute, {}});
        slot[attribute] = static_cast<std::uint16_t>(pens.size());
      }
      auto& [first, last] = pens[slot[attribute] - 1].columns[row - 1];
      if (first == 0) first = static_cast<std::uint8_t>(column);
      last = static_cast<std::uint8_t>(column);
    }
  }
  if (pen_ && slot[*pen_] != 0) {
    const auto current = pens.begin() + (slot[*pen_] - 1);
    std::rotate(pens.begin(), current, current + 1);
  }

  for (const PenCells& cells : pens)
    for (int row = 1; row <= screenRows; ++row)
      if (const auto [first, last] = cells.columns[row - 1]; first != 0)
        presentRow(screen, row, cells.pen, first, last, out);
  // Every changed cell has been drawn: the terminal shows the whole model.
  rowKnown_.fill(true);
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
  // The erase leaves the cursor where it was, which may be unknown: the
  // first move after it is a full position.
  out += eraseDisplay;
  for (auto& row : shown_) row.fill(Cell{' ', fill});
  for (auto& row : known_) row.fill(eraseInFill);
  rowKnown_.fill(eraseInFill);
  cursorRow_ = 0;
  cursorColumn_ = 0;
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

void Presenter::show(int row, int column, const Cell& cell) {
  shown_[row - 1][column - 1] = cell;
  known_[row - 1][column - 1] = true;
}

bool Presenter::dirty(const Screen::Row& model, int row, int column) const {
  return !known_[row - 1][column - 1] || !same(shown_[row - 1][column - 1], model[column - 1]);
}

// The changed cells of one row that are drawn in `pen`: `first` and `last`
// are the first and the last of them.
void Presenter::presentRow(const Screen& screen, int row, std::uint8_t pen, int first, int last, std::string& out) {
  const Screen::Row& model = screen.row(row);

  // A row that ends in blanks of this pen: erase from the first changed
  // cell of that run, when the erase is shorter than writing the blanks.
  int eraseFrom = 0;
  const Cell& end = model[screenColumns - 1];
  if (end.attribute == pen && end.glyph == ' ' && canErase(pen)) {
    int runStart = screenColumns;
    while (runStart > 1 && same(model[runStart - 2], end)) --runStart;
    const int start = std::max(runStart, first);
    if (start <= last) {
      const auto writeCost = static_cast<std::size_t>(last - start + 1);
      if (eraseLength(start) < writeCost) eraseFrom = start;
    }
  }

  // A stretch of this pen alone, blanks and text (a band with its title):
  // one ECH over all of it and then the text alone may be shorter than
  // drawing it piece by piece. Drawing it never takes more than writing out
  // every cell, and the erase never less than ECH and the text: only when
  // the second is shorter than the first is it drawn, straight into `out`,
  // and then only when the drawing took more than that is the erase made
  // too, the shorter of the two kept.
  if (eraseFrom == 0 && features_.eraseCharacters && canErase(pen)) {
    bool onePen = true;
    std::size_t plain = 0;
    std::size_t text = 0;
    for (int c = first; c <= last && onePen; ++c) {
      onePen = model[c - 1].attribute == pen;
      const std::size_t bytes = glyphs_.bytes(model[c - 1].glyph).size();
      plain += bytes;
      if (model[c - 1].glyph != ' ') text += bytes;
    }
    const std::size_t eraseAtLeast = countedSequenceLength(last - first + 1) + text;
    if (onePen && eraseAtLeast < plain) {
      const RowState before = rowState(row);
      const std::size_t start = out.size();
      drawCells(model, row, pen, first, last, 0, out);
      const std::size_t drawn = out.size() - start;
      if (eraseAtLeast >= drawn) return;
      const RowState afterDrawing = rowState(row);
      restore(row, before);
      std::string erased;
      eraseThenWrite(model, row, pen, first, last, erased);
      if (erased.size() < drawn) {
        out.resize(start);
        out += erased;
      } else {
        restore(row, afterDrawing);
      }
      return;
    }
  }
  drawCells(model, row, pen, first, eraseFrom ? eraseFrom - 1 : last, eraseFrom, out);
}

// The cells of `pen` that changed from `first` to `drawEnd`, then, with
// `eraseFrom`, an erase of the row from there to its end. Changed cells side
// by side are written one after the other; a run of blanks goes as one ECH
// where that is shorter, counting the move that must follow it (ECH leaves
// the cursor where it was).
void Presenter::drawCells(const Screen::Row& model, int row, std::uint8_t pen, int first, int drawEnd, int eraseFrom,
                          std::string& out) {
  const auto mine = [&](int column) { return model[column - 1].attribute == pen && dirty(model, row, column); };
  const bool blanksErase = features_.eraseCharacters && canErase(pen);
  const std::size_t blankBytes = glyphs_.bytes(' ').size();
  int column = first;
  while (column <= drawEnd) {
    if (!mine(column)) {
      ++column;
      continue;
    }
    approach(model, row, column, out);
    setPen(pen, out);
    bool erased = false;
    for (; column <= drawEnd && mine(column); ++column) {
      const Cell& cell = model[column - 1];
      if (blanksErase && cell.glyph == ' ') {
        // The run of this blank, to its last changed cell.
        int count = 1;
        while (column + count <= drawEnd && same(model[column + count - 1], cell)) ++count;
        while (count > 1 && !dirty(model, row, column + count - 1)) --count;
        int next = column + count;
        while (next <= drawEnd && !mine(next)) ++next;
        const bool more = next <= drawEnd || eraseFrom != 0;
        const std::size_t erase = countedSequenceLength(count) + (more ? countedSequenceLength(count) : 0);
        if (erase < static_cast<std::size_t>(count) * blankBytes) {
          advance(row, column);
          appendEraseCharacters(out, count);
          for (int c = column; c < column + count; ++c) show(row, c, cell);
          column += count;
          erased = true;
          break;
        }
      }
      out += glyphs_.bytes(cell.glyph);
      show(row, column, cell);
    }
    if (!erased) advance(row, column);
  }

  if (eraseFrom) {
    approach(model, row, eraseFrom, out);
    setPen(pen, out);
    if (columns_ == screenColumns)
      out += eraseLineRest;
    else
      appendEraseCharacters(out, screenColumns - eraseFrom + 1);
    const Cell blank{' ', pen};
    for (int c = eraseFrom; c <= screenColumns; ++c) show(row, c, blank);
  }
}

// Columns `first` to `last`, all in `pen`: one ECH over them, then every cell
// that is not a blank.
void Presenter::eraseThenWrite(const Screen::Row& model, int row, std::uint8_t pen, int first, int last,
                               std::string& out) {
  approach(model, row, first, out);
  setPen(pen, out);
  appendEraseCharacters(out, last - first + 1);
  const Cell blank{' ', pen};
  for (int c = first; c <= last; ++c) show(row, c, blank);
  int column = first;
  while (column <= last) {
    if (same(model[column - 1], blank)) {
      ++column;
      continue;
    }
    approach(model, row, column, out);
    for (; column <= last && !same(model[column - 1], blank); ++column) {
      out += glyphs_.bytes(model[column - 1].glyph);
      show(row, column, model[column - 1]);
    }
    advance(row, column);
  }
}

Presenter::RowState Presenter::rowState(int row) const {
  return {shown_[row - 1], known_[row - 1], pen_, cursorRow_, cursorColumn_};
}

void Presenter::restore(int row, const RowState& state) {
  shown_[row - 1] = state.cells;
  known_[row - 1] = state.known;
  pen_ = state.pen;
  cursorRow_ = state.cursorRow;
  cursorColumn_ = state.cursorColumn;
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
        show(row, c, model[c - 1]);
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

// The length of what appendMove would send.
std::size_t Presenter::moveLength(int row, int column) const {
  if (cursorRow_ == row && cursorColumn_ == column) return 0;
  const std::size_t position = cursorPositionLength(row, column);
  if (cursorRow_ == row && cursorColumn_ > 0) {
    const int distance = column > cursorColumn_ ? column - cursorColumn_ : cursorColumn_ - column;
    return std::min(countedSequenceLength(distance), position);
  }
  return position;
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
