#pragma once
// The cells of a Linux virtual console as the kernel keeps them, read from
// /dev/vcsaN and /dev/vcsuN: for each cell the glyph's place in the
// console's font (code page 437 in the kernel's own fonts), the VGA
// attribute (bits 0-3 foreground, 4-6 background, 7 blink: the PC's), and
// the character that was written there; and the cursor's place.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/screen.h"

namespace svmenu::testing {

struct ConsoleCell {
  std::uint8_t glyph = ' ';
  std::uint8_t attribute = 0x07;
  char32_t character = U' ';
};

struct ConsoleCells {
  int rows = 0;
  int columns = 0;
  Position cursor;  // from 1
  std::vector<ConsoleCell> cells;

  const ConsoleCell& at(int row, int column) const {
    return cells[static_cast<std::size_t>((row - 1) * columns + column - 1)];
  }
  std::string rowText(int row) const;  // the characters, UTF-8
  std::string text() const;            // every row, numbered, for failure messages
};

// The two devices' bytes, /dev/vcsaN's (its 4-byte header first) and
// /dev/vcsuN's, as hexadecimal digits; std::nullopt when they do not fit
// together.
std::optional<ConsoleCells> consoleCellsFromHex(std::string_view vcsa, std::string_view vcsu);

// Every cell of the model where the console differs, in the console's top
// left corner: the font's glyph, the character written, the colours and
// blink. One line each ("row 6 col 10: glyph 205 U+2550 attr 0x17, model
// glyph 201 U+2554 attr 0x17"), at most `limit`; empty when they agree.
std::string differences(const ConsoleCells& console, const Screen& model, std::size_t limit = 20);

}  // namespace svmenu::testing
