#include "posix/tty/terminfo.h"

#include <gtest/gtest.h>

namespace svmenu {
namespace {

// The entries of Debian's ncurses-base and ncurses-term.
TEST(TerminalFeatures, ReadFromTheTerminfoEntry) {
  const struct {
    const char* name;
    bool bce;
    bool ech;
    bool cup;
  } cases[] = {
      {"xterm-256color", true, true, true},
      {"linux", true, true, true},
      {"tmux-256color", false, false, true},  // its entry lists neither erase
      {"vt220", false, true, true},           // ECH without background-colour erase
      {"dumb", false, false, false},          // cannot move the cursor
      {"no-such-terminal-type", false, false, true},  // taken as a plain ANSI terminal
  };
  for (const auto& c : cases) {
    const TerminalFeatures features = describeTerminal(c.name).features;
    EXPECT_EQ(features.backgroundColourErase, c.bce) << c.name;
    EXPECT_EQ(features.eraseCharacters, c.ech) << c.name;
    EXPECT_EQ(features.addressesCursor, c.cup) << c.name;
  }
}

}  // namespace
}  // namespace svmenu
