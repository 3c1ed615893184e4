#pragma once
// A real terminal emulator (libvterm) for tests: feed it the bytes a program
// sent and read back the cells the user would see, with their colours.
#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "console/screen.h"

namespace svmenu::testing {

struct TerminalCell {
  char32_t character = U' ';
  int foreground = -1;  // ANSI colour index 0..15, -1 for the terminal's default
  int background = -1;
  bool blink = false;
};

// The ANSI colour index that shows PC colour 0..15 (red and blue bits swapped).
constexpr int ansiIndexOf(int pcColour) {
  return (pcColour & 0x0A) | ((pcColour & 1) << 2) | ((pcColour & 4) >> 2);
}

class EmulatedTerminal {
public:
  explicit EmulatedTerminal(int rows = screenRows, int columns = screenColumns);
  ~EmulatedTerminal();
  EmulatedTerminal(const EmulatedTerminal&) = delete;
  EmulatedTerminal& operator=(const EmulatedTerminal&) = delete;

  void feed(std::string_view bytes);
  void resize(int rows, int columns);

  int rows() const { return rows_; }
  int columns() const { return columns_; }
  // Row and column from 1.
  TerminalCell cell(int row, int column) const;
  std::string rowText(int row) const;  // UTF-8, trailing blanks kept
  Position cursor() const;
  bool cursorVisible() const;
  int bells() const;
  // When each bell came: the moment the bytes that held it were fed in.
  std::vector<std::chrono::steady_clock::time_point> bellTimes() const;
  // What the emulator answered (cursor-position reports and the like), taken.
  std::string takeReplies();

  struct Impl;  // opaque: the emulator and what its callbacks collect

private:
  std::unique_ptr<Impl> impl_;
  int rows_;
  int columns_;
};

// Every cell where the emulator differs from the model, one line each
// ("row 3 col 10: shows U+2550 fg 0 bg 7, model U+2554 fg 0 bg 7"); empty when
// they agree. `rows` limits the comparison to the first rows.
std::string differences(const EmulatedTerminal& terminal, const Screen& model, int rows = screenRows);

}  // namespace svmenu::testing
