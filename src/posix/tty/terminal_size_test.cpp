#include "posix/tty/terminal_size.h"

#include <gtest/gtest.h>

#include "support/emulated_terminal.h"

namespace svmenu {
namespace {

TEST(TerminalSize, OnlyA25By80TerminalOrLargerHoldsTheScreen) {
  EXPECT_TRUE(holdsScreen({25, 80}));
  EXPECT_TRUE(holdsScreen({50, 132}));
  EXPECT_FALSE(holdsScreen({24, 80}));
  EXPECT_FALSE(holdsScreen({25, 79}));
}

TEST(TerminalSize, TheNoticeFitsTheTerminalItIsShownIn) {
  for (const TerminalSize size : {TerminalSize{24, 80}, {20, 60}, {10, 12}, {2, 8}, {1, 1}}) {
    SCOPED_TRACE(std::to_string(size.rows) + " x " + std::to_string(size.columns));
    testing::EmulatedTerminal terminal(size.rows, size.columns);
    // Whatever the terminal showed before is cleared.
    terminal.feed("\x1b[1;1Hold text everywhere\x1b[44m\x1b[2;1Hmore");
    const std::string notice = enlargeNotice(size);
    for (const char byte : notice) EXPECT_LT(static_cast<unsigned char>(byte), 0x80u);
    terminal.feed(notice);
    // Nothing was wrapped or scrolled away by the terminal: the first
    // words are still on top, and the old text is gone.
    const std::string first = terminal.rowText(1);
    EXPECT_EQ(first.substr(0, std::min<std::size_t>(6, static_cast<std::size_t>(size.columns))),
              std::string("Please").substr(0, static_cast<std::size_t>(size.columns)));
    EXPECT_EQ(terminal.cell(size.rows, size.columns).background, -1);
  }
  testing::EmulatedTerminal terminal(20, 60);
  terminal.feed(enlargeNotice({20, 60}));
  EXPECT_EQ(terminal.rowText(1), "Please enlarge the terminal to 80 x 25 (it is 60 x 20).     ");
}

}  // namespace
}  // namespace svmenu
