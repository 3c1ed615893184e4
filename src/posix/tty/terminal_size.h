#pragma once
// The terminal's size, and the notice shown instead of the picture while the
// terminal is smaller than the 80 x 25 screen.
#include <optional>
#include <string>

namespace svmenu {

struct TerminalSize {
  int rows;
  int columns;
  friend bool operator==(const TerminalSize&, const TerminalSize&) = default;
};

// The size of the terminal on fd; nullopt when fd is no terminal or the
// terminal does not say.
std::optional<TerminalSize> terminalSize(int fd);

bool holdsScreen(TerminalSize size);

// The bytes that clear a terminal of this size and ask, in ASCII and within
// its width, for it to be enlarged.
std::string enlargeNotice(TerminalSize size);

}  // namespace svmenu
