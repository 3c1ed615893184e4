/*
 * Turns text pictures of a screen into glyph bytes and colour attributes, then compares a Screen
 * with them or builds one from them. Both kinds of picture pass through pictureRows, which strips
 * the framing and checks the row count; glyphRows and colourRows then check the width and
 * translate cell by cell. Malformed input throws before a cell is compared or written. Screen
 * positions count from 1 and the row vectors from 0, hence the subtractions in the loops.
 */
#include "support/screen_picture.h"

#include <array>
#include <stdexcept>
#include <utility>

namespace svmenu::testing {

namespace {

constexpr std::array<std::pair<char32_t, std::uint8_t>, 9> glyphLegend = {{
    {U'╔', 201}, {U'═', 205}, {U'╗', 187}, {U'║', 186}, {U'╚', 200},
    {U'╝', 188}, {U'√', 251}, {U'►', 16}, {U'◄', 17},
}};

struct ColourPair {
  char letter;
  int foreground;
  int background;
};
// A foreground above 15 carries blinking as an extra 16, so 23 is colour 7 blinking. Case matters:
// 'b' and 'B' differ in just that.
constexpr std::array<ColourPair, 5> colourLegend = {{
    {'b', 7, 1}, {'w', 0, 7}, {'r', 7, 4}, {'k', 7, 0}, {'B', 23, 1},
}};

// The picture's rows without their framing bars, still in UTF-8.
std::vector<std::string_view> pictureRows(std::string_view picture) {
  // These are views into the caller's text, which must outlive them.
  std::vector<std::string_view> rows;
  while (!picture.empty()) {
    const std::size_t end = picture.find('\n');
    std::string_view line = picture.substr(0, end);
    picture = end == std::string_view::npos ? std::string_view{} : picture.substr(end + 1);
    const std::size_t first = line.find_first_not_of(" \t");
    if (first == std::string_view::npos || line[first] != '|') continue;
    line.remove_prefix(first);
    // Trailing blanks are not trimmed, so even a space after the closing bar is an error. The size
    // test rejects a lone '|', which would otherwise pass as both bars.
    if (line.size() < 2 || line.back() != '|')
      throw std::invalid_argument("picture row " + std::to_string(rows.size() + 1) + " does not end in '|'");
    rows.push_back(line.substr(1, line.size() - 2));
  }
  if (rows.size() != static_cast<std::size_t>(screenRows))
    throw std::invalid_argument("picture has " + std::to_string(rows.size()) + " rows, want 25");
  return rows;
}

// The lead byte gives the length and the top bits, and each later byte adds six more. For '╔',
// bytes E2 95 94, the value goes 0x2, 0x95, 0x2554.
std::vector<char32_t> decodeUtf8(std::string_view text) {
  std::vector<char32_t> characters;
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    if (i + static_cast<std::size_t>(length) > text.size()) throw std::invalid_argument("broken UTF-8 in picture");
    char32_t value = length == 1 ? lead : length == 2 ? (lead & 0x1F) : length == 3 ? (lead & 0x0F) : (lead & 0x07);
    for (int k = 1; k < length; ++k) value = (value << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    characters.push_back(value);
    i += static_cast<std::size_t>(length);
  }
  return characters;
}

// ASCII from space to '~' keeps its code; other characters must be in the legend. The error gives
// the code point in decimal.
std::uint8_t glyphCode(char32_t character) {
  if (character >= 0x20 && character < 0x7F) return static_cast<std::uint8_t>(character);
  for (const auto& [look, code] : glyphLegend)
    if (look == character) return code;
  throw std::invalid_argument("character " + std::to_string(static_cast<unsigned long>(character)) +
                              " is not in the picture legend");
}

// Adds the 16 back for blinking, so messages use the legend's numbers, as in "23 on 1".
std::string colourText(std::uint8_t attribute) {
  const int foreground = foregroundOf(attribute) + (blinks(attribute) ? 16 : 0);
  return std::to_string(foreground) + " on " + std::to_string(backgroundOf(attribute));
}

}  // namespace

std::vector<std::string> glyphRows(std::string_view picture) {
  std::vector<std::string> rows;
  for (const std::string_view line : pictureRows(picture)) {
    std::string row;
    for (const char32_t character : decodeUtf8(line)) row.push_back(static_cast<char>(glyphCode(character)));
    // Counted after decoding, because a glyph such as '═' takes three bytes in the picture but one
    // here.
    if (row.size() != static_cast<std::size_t>(screenColumns))
      throw std::invalid_argument("glyph row " + std::to_string(rows.size() + 1) + " has " +
                                  std::to_string(row.size()) + " cells, want 80");
    rows.push_back(std::move(row));
  }
  return rows;
}

std::vector<std::vector<std::uint8_t>> colourRows(std::string_view picture) {
  std::vector<std::vector<std::uint8_t>> rows;
  for (const std::string_view line : pictureRows(picture)) {
    // Legend letters are one byte each, so the byte length is the cell count.
    if (line.size() != static_cast<std::size_t>(screenColumns))
      throw std::invalid_argument("colour row " + std::to_string(rows.size() + 1) + " has " +
                                  std::to_string(line.size()) + " cells, want 80");
    std::vector<std::uint8_t> row;
    for (const char letter : line) {
      bool known = false;
      for (const ColourPair& pair : colourLegend) {
        if (pair.letter == letter) {
          row.push_back(attributeOf(pair.foreground, pair.background));
          known = true;
          break;
        }
      }
      if (!known) throw std::invalid_argument(std::string("colour letter '") + letter + "' is not in the legend");
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

// The letter is not checked here; one outside the legend throws when colourRows reads the picture.
std::string uniformColours(char letter) {
  std::string picture;
  for (int row = 1; row <= screenRows; ++row) picture += "|" + std::string(screenColumns, letter) + "|\n";
  return picture;
}

std::vector<CellDifference> screenDifferences(const Screen& screen, std::string_view glyphPicture,
                                              std::string_view colourPicture) {
  const auto glyphs = glyphRows(glyphPicture);
  const auto colours = colourRows(colourPicture);
  std::vector<CellDifference> differences;
  for (int row = 1; row <= screenRows; ++row) {
    for (int column = 1; column <= screenColumns; ++column) {
      const Cell& cell = screen.cell(row, column);
      const auto wantGlyph = static_cast<std::uint8_t>(glyphs[row - 1][column - 1]);
      const std::uint8_t wantAttribute = colours[row - 1][column - 1];
      // Glyph and colour mismatches of one cell share an entry, so the number of entries is the
      // number of differing cells.
      std::string what;
      if (cell.glyph != wantGlyph)
        what = "glyph " + std::to_string(cell.glyph) + ", want " + std::to_string(wantGlyph);
      if (cell.attribute != wantAttribute) {
        if (!what.empty()) what += "; ";
        what += "colours " + colourText(cell.attribute) + ", want " + colourText(wantAttribute);
      }
      if (!what.empty()) differences.push_back({row, column, std::move(what)});
    }
  }
  return differences;
}

// With 23 differences and a limit of 20 this gives 20 lines and "... and 3 more"; no differences
// give an empty string.
std::string describe(const std::vector<CellDifference>& differences, std::size_t limit) {
  std::string text;
  for (std::size_t i = 0; i < differences.size() && i < limit; ++i) {
    const CellDifference& d = differences[i];
    text += "row " + std::to_string(d.row) + ", column " + std::to_string(d.column) + ": " + d.what + "\n";
  }
  if (differences.size() > limit) text += "... and " + std::to_string(differences.size() - limit) + " more\n";
  return text;
}

Screen screenFromPictures(std::string_view glyphPicture, std::string_view colourPicture, Position cursor) {
  const auto glyphs = glyphRows(glyphPicture);
  const auto colours = colourRows(colourPicture);
  Screen screen;
  for (int r = 1; r <= screenRows; ++r) {
    for (int c = 1; c <= screenColumns; ++c) {
      const std::uint8_t attribute = colours[r - 1][c - 1];
      screen.setColors(foregroundOf(attribute) + (blinks(attribute) ? 16 : 0), backgroundOf(attribute));
      // Placing each cell explicitly keeps the result independent of where a write leaves the
      // cursor.
      screen.locate(r, c);
      screen.write(glyphs[r - 1].substr(static_cast<std::size_t>(c - 1), 1));
    }
  }
  // Filling the cells moved the cursor, so its final place is set last.
  screen.locate(cursor.row, cursor.column);
  return screen;
}

// Rows count from 1. Bars are taken in pairs, opening and closing, and the text between the wanted
// pair is replaced. The new cells are not measured here; glyphRows or colourRows rejects a wrong
// width later. Row 26 of a 25-row picture throws.
std::string withRow(std::string_view picture, int row, std::string_view cells) {
  std::string out(picture);
  std::size_t at = 0;
  for (int seen = 0;;) {
    const std::size_t bar = out.find('|', at);
    if (bar == std::string::npos) throw std::invalid_argument("picture has too few rows");
    const std::size_t end = out.find('|', bar + 1);
    if (++seen == row) {
      out.replace(bar + 1, end - bar - 1, cells);
      return out;
    }
    at = end + 1;
  }
}

}  // namespace svmenu::testing
