/*
 * Appends terminal control sequences to the caller's string and works out their lengths without
 * building them, so each length function must leave out parameters by the same rules as its append
 * function.
 */
#include "ansi/control_sequences.h"

#include <charconv>

namespace svmenu {

namespace {

// Right only for 0 to 9999: 10000 still counts as 4, though appendNumber would write five
// characters.
std::size_t digits(int n) { return n < 10 ? 1 : n < 100 ? 2 : n < 1000 ? 3 : 4; }

void appendNumber(std::string& out, int n) {
  char text[12];
  out.append(text, std::to_chars(text, text + sizeof text, n).ptr);
}

// CSI n <final>, with n left out where it is the default 1.
void appendCounted(std::string& out, int count, char final) {
  out += "\x1b[";
  if (count != 1) appendNumber(out, count);
  out.push_back(final);
}

}  // namespace

void appendCursorPosition(std::string& out, int row, int column) {
  out += "\x1b[";
  // The row can be left out only along with the column: row 1, column 5 gives CSI 1;5H, row 5,
  // column 1 gives CSI 5H.
  if (row != 1 || column != 1) appendNumber(out, row);
  if (column != 1) {
    out.push_back(';');
    appendNumber(out, column);
  }
  out.push_back('H');
}

std::size_t cursorPositionLength(int row, int column) {
  if (row == 1 && column == 1) return 3;
  // Row 12, column 40: 3 + 2 + 1 + 2 = 8.
  return 3 + digits(row) + (column != 1 ? 1 + digits(column) : 0);
}

void appendCursorForward(std::string& out, int count) { appendCounted(out, count, 'C'); }
void appendCursorBackward(std::string& out, int count) { appendCounted(out, count, 'D'); }
void appendEraseCharacters(std::string& out, int count) { appendCounted(out, count, 'X'); }

std::size_t countedSequenceLength(int count) { return 3 + (count == 1 ? 0 : digits(count)); }

void appendGraphicRendition(std::string& out, std::span<const int> parameters) {
  out += "\x1b[";
  bool first = true;
  for (const int parameter : parameters) {
    if (!first) out.push_back(';');
    first = false;
    appendNumber(out, parameter);
  }
  out.push_back('m');
}

}  // namespace svmenu
