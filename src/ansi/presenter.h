#pragma once
// Turns the console's screen model into the bytes that make a terminal show it.
//
// The presenter keeps a shadow of what the terminal shows (each cell, the pen
// and the cursor) and sends only what differs from the model, one pen at a
// time: each pen is set once, in one SGR sequence, and all its changed cells
// drawn before the next. Between them, the cheapest cursor move (none between
// adjacent cells, a move right or left within a row, a full position
// otherwise), and an erase where a row ends in blanks of one colour, a run of
// blanks is long, or a stretch of one colour is cheaper erased whole and its
// text written over it, each erase only where the terminal offers it. It
// sends only the sequences of control_sequences.h. A second presentation of
// the same model sends nothing.
//
// It is pure: it writes bytes into a string and never touches a terminal, so
// tests replay its output into an emulator and compare cells.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "ansi/glyphs.h"
#include "ansi/terminal_features.h"
#include "console/screen.h"

namespace svmenu {

class Presenter {
public:
  // The terminal is `rows` x `columns`, at least 80 x 25; the picture takes
  // its top-left corner.
  Presenter(GlyphTable glyphs, TerminalFeatures features, int rows = screenRows, int columns = screenColumns);

  // Appends what makes the terminal show `screen`, the cursor at the
  // model's cursor.
  void present(const Screen& screen, std::string& out);

  // The terminal's contents, pen and cursor are unknown (after a child, a
  // resume, a resize, a notice): the next presentation repaints.
  void forget();
  // The terminal shows what it showed after the last presentation (and what a
  // child wrote there, which is left alone); its pen and cursor are unknown.
  void assumeUnchanged();
  // A new terminal size (at least 80 x 25); forgets.
  void resize(int rows, int columns);

  // Sets the terminal's pen to the attribute (for a child's output).
  void setPen(std::uint8_t attribute, std::string& out);
  // SGR 0: the terminal's default colours, for what follows the program.
  void resetPen(std::string& out);

private:
  void repaintStart(const Screen& screen, std::string& out);
  // What drawing in a row may change: its cells, the pen and the cursor.
  struct RowState {
    Screen::Row cells;
    std::array<bool, screenColumns> known;
    std::optional<std::uint8_t> pen;
    int cursorRow;
    int cursorColumn;
  };

  void presentRow(const Screen& screen, int row, std::uint8_t pen, int first, int last, std::string& out);
  void drawCells(const Screen::Row& model, int row, std::uint8_t pen, int first, int drawEnd, int eraseFrom,
                 std::string& out);
  void eraseThenWrite(const Screen::Row& model, int row, std::uint8_t pen, int first, int last, std::string& out);
  RowState rowState(int row) const;
  void restore(int row, const RowState& state);
  void show(int row, int column, const Cell& cell);
  bool dirty(const Screen::Row& model, int row, int column) const;
  bool canErase(std::uint8_t attribute) const;
  std::size_t eraseLength(int column) const;
  void approach(const Screen::Row& model, int row, int column, std::string& out);
  void appendMove(int row, int column, std::string& out) const;
  std::size_t moveLength(int row, int column) const;
  void moveTo(int row, int column, std::string& out);
  void advance(int row, int column);

  GlyphTable glyphs_;
  TerminalFeatures features_;
  int rows_;
  int columns_;
  // What the terminal shows, cell by cell, where it is known; and the rows
  // whose every cell is known, which a whole comparison may skip.
  std::array<Screen::Row, screenRows> shown_{};
  std::array<std::array<bool, screenColumns>, screenRows> known_{};
  std::array<bool, screenRows> rowKnown_{};
  bool contentsKnown_ = false;
  std::optional<std::uint8_t> pen_;
  int cursorRow_ = 0;  // 0: unknown
  int cursorColumn_ = 0;
};

}  // namespace svmenu
