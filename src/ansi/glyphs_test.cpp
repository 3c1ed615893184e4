/*
 * Checks the UTF-8 table against cp437ToUtf8 and the look-alikes against the printable ASCII range
 * over all 256 codes, then a chosen set of look-alikes one by one.
 */
#include "ansi/glyphs.h"

#include <gtest/gtest.h>


#include "console/cp437.h"

namespace svmenu {
namespace {

TEST(Glyphs, Utf8SendsEveryCodeAsItsUnicodeCharacter) {
  const GlyphTable table = GlyphTable::utf8();
  for (int code = 0; code < 256; ++code)
    EXPECT_EQ(table.bytes(static_cast<std::uint8_t>(code)), cp437ToUtf8(static_cast<std::uint8_t>(code))) << code;
}

TEST(Glyphs, LookalikesArePrintableAsciiAndAsciiStaysItself) {
  for (int code = 0; code < 256; ++code) {
    const char c = asciiLookalike(static_cast<std::uint8_t>(code));
    // Where char is signed, a byte from 0x80 up is negative and fails here; where it is unsigned,
    // the next check catches it.
    EXPECT_GE(c, 0x20) << code;
    EXPECT_LT(c, 0x7F) << code;
    // 127 is left out because DEL is not printable and so cannot stand for itself.
    if (code >= 32 && code < 127) {
      EXPECT_EQ(c, code);
    }
  }
}

TEST(Glyphs, LookalikesOfTheGlyphsTheScreensUse) {
  const struct {
    int code;
    char lookalike;
  } cases[] = {
      {16, '>'},  {17, '<'},  {186, '|'}, {187, '+'}, {188, '+'}, {200, '+'}, {201, '+'}, {205, '='},
      {251, 'v'}, {179, '|'}, {196, '-'}, {218, '+'}, {219, '#'}, {130, 'e'}, {225, 'B'}, {0, ' '},
      {255, ' '}, {176, '.'}, {24, '^'},  {25, 'v'},
  };
  for (const auto& c : cases) EXPECT_EQ(asciiLookalike(static_cast<std::uint8_t>(c.code)), c.lookalike) << c.code;
}

}  // namespace
}  // namespace svmenu
