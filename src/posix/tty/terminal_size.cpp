/*
 * Asks the kernel for the terminal's size, compares it with the screen's, and builds the bytes of
 * the notice for a terminal that is too small.
 */
#include "posix/tty/terminal_size.h"

#include <sys/ioctl.h>

#include <vector>

#include "ansi/control_sequences.h"
#include "console/enlarge_notice.h"
#include "console/screen.h"

namespace svmenu {

std::optional<TerminalSize> terminalSize(int fd) {
  winsize size{};
  if (::ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) return std::nullopt;
  return TerminalSize{size.ws_row, size.ws_col};
}

bool holdsScreen(TerminalSize size) { return size.rows >= screenRows && size.columns >= screenColumns; }

std::string enlargeNotice(TerminalSize size) {
  const std::vector<std::string> lines = enlargeNoticeLines(size.rows, size.columns);
  // The rendition is reset before the erase, because some terminals fill erased cells with the
  // current background colour.
  std::string out(defaultRendition);
  appendCursorPosition(out, 1, 1);
  out += eraseDisplay;
  // Never more lines than rows: enlargeNoticeLines cuts them.
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // Rows count from 1. Placing each line by position needs no line feed, which would scroll at
    // the bottom row.
    appendCursorPosition(out, static_cast<int>(i) + 1, 1);
    out += lines[i];
  }
  return out;
}

}  // namespace svmenu
