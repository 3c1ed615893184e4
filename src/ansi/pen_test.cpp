/*
 * Checks the mapping of PC colours to ANSI parameters, then the exact bytes appended when the pen
 * changes from an unknown or a known attribute.
 */
#include "ansi/pen.h"

#include <gtest/gtest.h>

#include "console/screen.h"

namespace svmenu {
namespace {

// PC colours keep blue in bit 0 and red in bit 2, ANSI the reverse: 1 becomes 34 and 4 becomes 31.
TEST(Pen, PcColoursAsAnsiParameters) {
  // PC:    black blue green cyan red magenta brown white, then the bright ones.
  const int foreground[16] = {30, 34, 32, 36, 31, 35, 33, 37, 90, 94, 92, 96, 91, 95, 93, 97};
  const int background[8] = {40, 44, 42, 46, 41, 45, 43, 47};
  for (int pc = 0; pc < 16; ++pc) EXPECT_EQ(foregroundParameter(pc), foreground[pc]) << pc;
  for (int pc = 0; pc < 8; ++pc) EXPECT_EQ(backgroundParameter(pc), background[pc]) << pc;
  // Backgrounds 8 to 15 show as n mod 8.
  EXPECT_EQ(backgroundParameter(9), 44);
}

TEST(Pen, OneSequencePerChangeWithOnlyWhatChanged) {
  // An unknown pen gets a reset (0) and both colours; a known one gets only the differences.
  // Foreground 23 is 7 plus 16 for blinking, so 23 to 7 on one background sends just 25.
  const struct {
    std::optional<std::uint8_t> from;
    std::uint8_t to;
    const char* sequence;
  } cases[] = {
      {std::nullopt, attributeOf(7, 1), "\x1b[0;37;44m"},
      {std::nullopt, attributeOf(23, 1), "\x1b[0;37;44;5m"},
      {std::nullopt, attributeOf(15, 0), "\x1b[0;97;40m"},
      {attributeOf(7, 1), attributeOf(7, 1), ""},
      {attributeOf(7, 1), attributeOf(0, 7), "\x1b[30;47m"},
      {attributeOf(7, 1), attributeOf(7, 4), "\x1b[41m"},
      {attributeOf(0, 7), attributeOf(23, 1), "\x1b[37;44;5m"},
      {attributeOf(23, 1), attributeOf(7, 1), "\x1b[25m"},
      {attributeOf(7, 1), attributeOf(23, 1), "\x1b[5m"},
      {attributeOf(7, 1), attributeOf(12, 1), "\x1b[91m"},
  };
  for (const auto& c : cases) {
    std::string out;
    appendPenChange(out, c.from, c.to);
    EXPECT_EQ(out, c.sequence) << int(c.to);
  }
}

}  // namespace
}  // namespace svmenu
