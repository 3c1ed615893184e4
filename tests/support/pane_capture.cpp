/*
 * Rebuilds the cells of a terminal from captured text with escape sequences and checks them
 * against a Screen. cellsFromCapture walks the capture line by line, passes the parameters of SGR
 * sequences to apply, which updates a running pen, and stamps that pen on the characters
 * nextCharacter decodes. captureDifferences brings the model's glyphs and attributes into the same
 * terms and reports the cells that disagree.
 */
#include "support/pane_capture.h"

#include <charconv>
#include <cstdio>

#include "ansi/pen.h"
#include "console/cp437.h"

namespace svmenu::testing {

namespace {

// Colours are 0 to 15, -1 for the default and -2 for one outside the 16; a value-initialised
// Rendition is therefore the state after a full SGR reset.
struct Rendition {
  int foreground = -1;
  int background = -1;
  bool blink = false;
};

// Splits at ; and : alike. An empty text gives {0}, so ESC[m resets just as ESC[0m does, and
// "5;;31" gives {5, 0, 31}.
std::vector<int> parameters(std::string_view text) {
  std::vector<int> values;
  for (;;) {
    const std::size_t end = std::min(text.find_first_of(";:"), text.size());
    int value = 0;
    std::from_chars(text.data(), text.data() + end, value);  // empty: 0
    values.push_back(value);
    if (end == text.size()) return values;
    text.remove_prefix(end + 1);
  }
}

// An extended colour (38/48 ; 5 ; n  or  38/48 ; 2 ; r ; g ; b) from values[i].
int extendedColour(const std::vector<int>& values, std::size_t& i) {
  // Leaves i on the last value used, because the loop in apply steps past it: for 38;5;3;5 it
  // moves from 0 to 2, and the final 5 is then read as blink.
  if (i + 1 < values.size() && values[i + 1] == 5 && i + 2 < values.size()) {
    const int index = values[i + 2];
    i += 2;
    return index < 16 ? index : -2;
  }
  // A cut-off sequence may push i past the end, which simply ends the loop in apply.
  if (i + 1 < values.size() && values[i + 1] == 2) i += 4;
  return -2;
}

// Codes without a branch, such as 1 for bold, leave the pen unchanged. The bright ranges land on 8
// to 15: 91 gives foreground 9.
void apply(Rendition& pen, std::string_view text) {
  const std::vector<int> values = parameters(text);
  for (std::size_t i = 0; i < values.size(); ++i) {
    const int p = values[i];
    if (p == 0) pen = {};
    else if (p == 5 || p == 6) pen.blink = true;
    else if (p == 25) pen.blink = false;
    else if (p >= 30 && p <= 37) pen.foreground = p - 30;
    else if (p == 38) pen.foreground = extendedColour(values, i);
    else if (p == 39) pen.foreground = -1;
    else if (p >= 40 && p <= 47) pen.background = p - 40;
    else if (p == 48) pen.background = extendedColour(values, i);
    else if (p == 49) pen.background = -1;
    else if (p >= 90 && p <= 97) pen.foreground = p - 90 + 8;
    else if (p >= 100 && p <= 107) pen.background = p - 100 + 8;
  }
}

// The UTF-8 character at line[i], i moved past it; U+FFFD for a bad byte.
char32_t nextCharacter(std::string_view line, std::size_t& i) {
  const auto lead = static_cast<unsigned char>(line[i++]);
  int more = lead < 0x80 ? 0 : lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
  if (more < 0) return U'\uFFFD';
  // The mask keeps the payload bits of the lead byte. E2 94 80 has more = 2 and mask 0x0F, so c
  // goes from 2 to 0x94 to 0x2500.
  char32_t c = more == 0 ? lead : lead & (0x3F >> more);
  for (; more > 0; --more) {
    // i stays on the byte that broke the sequence, so the next call decodes it as a character of
    // its own.
    if (i >= line.size() || (static_cast<unsigned char>(line[i]) & 0xC0) != 0x80) return U'\uFFFD';
    c = (c << 6) | (static_cast<unsigned char>(line[i++]) & 0x3F);
  }
  return c;
}

}  // namespace

CapturedCells cellsFromCapture(std::string_view capture, int rows, int columns) {
  CapturedCells cells(static_cast<std::size_t>(rows), std::vector<TerminalCell>(static_cast<std::size_t>(columns)));
  Rendition pen;  // capture-pane carries the attributes on from line to line
  for (int row = 0; row < rows && !capture.empty(); ++row) {
    const std::size_t end = std::min(capture.find('\n'), capture.size());
    const std::string_view line = capture.substr(0, end);
    // The last line may lack its newline; the min keeps remove_prefix within the text.
    capture.remove_prefix(std::min(end + 1, capture.size()));
    int column = 0;
    for (std::size_t i = 0; i < line.size();) {
      if (line[i] == '\x1b' && i + 1 < line.size() && line[i + 1] == '[') {
        std::size_t j = i + 2;
        while (j < line.size() && (line[j] < 0x40 || line[j] > 0x7E)) ++j;
        if (j < line.size() && line[j] == 'm') apply(pen, line.substr(i + 2, j - i - 2));
        // For an unterminated sequence j is the line's size, so this ends the line.
        i = j + 1;
        continue;
      }
      const char32_t c = nextCharacter(line, i);
      // Characters beyond the right edge are dropped, but the loop goes on, since later sequences
      // on the line still change the pen for the next row.
      if (column < columns) cells[row][column] = TerminalCell{c, pen.foreground, pen.background, pen.blink};
      ++column;
    }
  }
  return cells;
}

std::string captureDifferences(const CapturedCells& cells, const Screen& model) {
  std::string report;
  for (int r = 1; r <= screenRows; ++r)
    for (int c = 1; c <= screenColumns; ++c) {
      const Cell& want = model.cell(r, c);
      // The model counts from 1 and the grid from 0. A grid smaller than the screen makes at()
      // throw.
      const TerminalCell& got = cells.at(r - 1).at(c - 1);
      char32_t wantChar = cp437ToUnicode(want.glyph);
      if (wantChar == U'\u00A0') wantChar = U' ';
      const int wantFg = ansiColourOf(foregroundOf(want.attribute));
      const int wantBg = ansiColourOf(backgroundOf(want.attribute));
      const bool wantBlink = blinks(want.attribute);
      const bool blank = wantChar == U' ';
      const bool same = got.character == wantChar && got.background == wantBg &&
                        (blank || (got.foreground == wantFg && got.blink == wantBlink));
      if (same) continue;
      char line[160];
      std::snprintf(line, sizeof line, "row %d col %d: shows U+%04X fg %d bg %d%s, model U+%04X fg %d bg %d%s\n", r, c,
                    static_cast<unsigned>(got.character), got.foreground, got.background, got.blink ? " blink" : "",
                    static_cast<unsigned>(wantChar), wantFg, wantBg, wantBlink ? " blink" : "");
      report += line;
    }
  return report;
}

}  // namespace svmenu::testing
