#include "posix/tty/terminal_size.h"

#include <sys/ioctl.h>

#include <sstream>
#include <vector>

#include "ansi/control_sequences.h"
#include "console/screen.h"

namespace svmenu {

std::optional<TerminalSize> terminalSize(int fd) {
  winsize size{};
  if (::ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) return std::nullopt;
  return TerminalSize{size.ws_row, size.ws_col};
}

bool holdsScreen(TerminalSize size) { return size.rows >= screenRows && size.columns >= screenColumns; }

std::string enlargeNotice(TerminalSize size) {
  const std::string text = "Please enlarge the terminal to 80 x 25 (it is " + std::to_string(size.columns) +
                           " x " + std::to_string(size.rows) + ").";
  // Words wrapped to the width, each line placed by itself: the terminal's
  // own wrap is not relied on.
  std::vector<std::string> lines;
  std::istringstream words(text);
  std::string word;
  const auto width = static_cast<std::size_t>(size.columns);
  while (words >> word) {
    if (word.size() > width) word.resize(width);
    if (!lines.empty() && lines.back().size() + 1 + word.size() <= width)
      lines.back() += " " + word;
    else
      lines.push_back(word);
  }
  std::string out(defaultRendition);
  appendCursorPosition(out, 1, 1);
  out += eraseDisplay;
  for (std::size_t i = 0; i < lines.size() && static_cast<int>(i) < size.rows; ++i) {
    appendCursorPosition(out, static_cast<int>(i) + 1, 1);
    out += lines[i];
  }
  return out;
}

}  // namespace svmenu
