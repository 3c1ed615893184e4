/*
 * Asks for five terminal types by name, so the $TERM of the test run plays no part, and compares
 * the three feature flags with a table.
 */
#include "console/terminal_features.h"

#include <gtest/gtest.h>

namespace svmenu {
namespace {

// The entries Debian's ncurses-base always installs.
TEST(TerminalFeatures, ReadFromTheTerminfoEntry) {
  // The linux entry differs from xterm-256color in rep alone, which shows that the flags are read
  // separately.
  const struct {
    const char* name;
    bool bce;
    bool ech;
    bool rep;
  } cases[] = {
      {"xterm-256color", true, true, true},
      {"linux", true, true, false},
      {"tmux-256color", false, false, false},  // its entry lists none of them
      {"dumb", false, false, false},
      {"no-such-terminal-type", false, false, false},
  };
  for (const auto& c : cases) {
    const TerminalFeatures features = terminalFeatures(c.name);
    EXPECT_EQ(features.backgroundColourErase, c.bce) << c.name;
    EXPECT_EQ(features.eraseCharacters, c.ech) << c.name;
    EXPECT_EQ(features.repeatCharacter, c.rep) << c.name;
  }
}

}  // namespace
}  // namespace svmenu
