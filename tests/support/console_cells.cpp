/*
 * Turns hexadecimal dumps of a console's two devices into a grid of cells and compares that grid
 * with the screen model. consoleCellsFromHex decodes both dumps and checks their sizes against the
 * header before it builds a cell, so at() can index the result for any row and column within its
 * bounds. differences walks the model's area and reports mismatches as text, while rowText and
 * text render the grid for reading.
 */
#include "support/console_cells.h"

#include <cstdio>

#include "console/cp437.h"

namespace svmenu::testing {

namespace {

std::optional<std::vector<std::uint8_t>> bytesFromHex(std::string_view hex) {
  if (hex.size() % 2 != 0) return std::nullopt;
  std::vector<std::uint8_t> bytes;
  bytes.reserve(hex.size() / 2);
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    unsigned value = 0;
    if (std::sscanf(std::string(hex.substr(i, 2)).c_str(), "%2x", &value) != 1) return std::nullopt;
    bytes.push_back(static_cast<std::uint8_t>(value));
  }
  return bytes;
}

std::string describe(std::uint8_t glyph, char32_t character, std::uint8_t attribute) {
  char text[64];
  std::snprintf(text, sizeof text, "glyph %u U+%04X attr 0x%02X", glyph, static_cast<unsigned>(character), attribute);
  return text;
}

}  // namespace

std::optional<ConsoleCells> consoleCellsFromHex(std::string_view vcsa, std::string_view vcsu) {
  const auto attributes = bytesFromHex(vcsa);
  const auto characters = bytesFromHex(vcsu);
  if (!attributes || !characters || attributes->size() < 4) return std::nullopt;
  ConsoleCells console;
  console.rows = (*attributes)[0];
  console.columns = (*attributes)[1];
  // The header holds the cursor's column before its row, both from 0, while Position counts from
  // 1: bytes 5 and 3 become row 4, column 6.
  console.cursor = {(*attributes)[3] + 1, (*attributes)[2] + 1};
  const std::size_t count = static_cast<std::size_t>(console.rows * console.columns);
  // Both dumps must describe the same grid. For 25 rows of 80 there are 2000 cells, so 4004 bytes
  // with the header and 8000 bytes without one.
  if (attributes->size() != 4 + 2 * count || characters->size() != 4 * count) return std::nullopt;
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t* utf32 = characters->data() + 4 * i;
    // The character is stored low byte first: 54 25 00 00 gives U+2554. The top byte is widened to
    // an unsigned type before its shift, so it cannot run into an int's sign bit.
    const char32_t character = utf32[0] | (utf32[1] << 8) | (utf32[2] << 16) | (static_cast<char32_t>(utf32[3]) << 24);
    console.cells.push_back({(*attributes)[4 + 2 * i], (*attributes)[5 + 2 * i], character});
  }
  return console;
}

std::string ConsoleCells::rowText(int row) const {
  std::string text;
  for (int column = 1; column <= columns; ++column) text += utf8Encode(at(row, column).character);
  return text;
}

std::string ConsoleCells::text() const {
  std::string all;
  for (int row = 1; row <= rows; ++row) all += (row < 10 ? " " : "") + std::to_string(row) + " |" + rowText(row) + "|\n";
  return all;
}

std::string differences(const ConsoleCells& console, const Screen& model, std::size_t limit) {
  // A console larger than the model is accepted, and its extra rows and columns are not compared.
  if (console.rows < screenRows || console.columns < screenColumns)
    return "the console is " + std::to_string(console.columns) + " x " + std::to_string(console.rows);
  std::string report;
  std::size_t found = 0;
  for (int row = 1; row <= screenRows; ++row) {
    for (int column = 1; column <= screenColumns; ++column) {
      const ConsoleCell& got = console.at(row, column);
      const Cell& want = model.cell(row, column);
      const char32_t wantCharacter = cp437ToUnicode(want.glyph);
      if (got.glyph == want.glyph && got.character == wantCharacter && got.attribute == want.attribute) continue;
      // Counting goes on past the limit so that the closing line can give the remainder: 25
      // differences with a limit of 20 print 20 lines and "... 5 more".
      if (++found > limit) continue;
      report += "row " + std::to_string(row) + " col " + std::to_string(column) + ": " +
                describe(got.glyph, got.character, got.attribute) + ", model " +
                describe(want.glyph, wantCharacter, want.attribute) + "\n";
    }
  }
  if (found > limit) report += "... " + std::to_string(found - limit) + " more\n";
  return report;
}

}  // namespace svmenu::testing
