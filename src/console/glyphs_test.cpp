/*
 * Checks the tables that turn code page 437 bytes into what the terminal is sent, and how a locale
 * name picks between them. The first tests go through the codes of the UTF-8 and look-alike
 * tables; the later ones call forLocale with explicit names and then with an empty name, which
 * makes it consult the environment.
 */
#include "console/glyphs.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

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
    EXPECT_GE(c, 0x20) << code;
    EXPECT_LT(c, 0x7F) << code;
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

TEST(Glyphs, TheLocaleChoosesTheCharacterSet) {
  EXPECT_TRUE(GlyphTable::forLocale("C.UTF-8").isUtf8());
  // Code 201 is the double-line upper left corner, which the ASCII table would send as '+'.
  EXPECT_EQ(GlyphTable::forLocale("C.UTF-8").bytes(201), "\u2554");

  // The C locale's character set is ASCII: look-alikes, never a byte >= 0x80.
  const GlyphTable c = GlyphTable::forLocale("C");
  EXPECT_FALSE(c.isUtf8());
  for (int code = 0; code < 256; ++code) {
    const std::string_view bytes = c.bytes(static_cast<std::uint8_t>(code));
    ASSERT_EQ(bytes.size(), 1u) << code;
    EXPECT_EQ(bytes[0], asciiLookalike(static_cast<std::uint8_t>(code))) << code;
  }

  // A locale that does not exist: the safe choice.
  EXPECT_FALSE(GlyphTable::forLocale("xx_NOWHERE.none").isUtf8());
  // Neither name says UTF-8 and no such locale can be loaded, so forLocale falls back to the ASCII
  // table.
  EXPECT_FALSE(GlyphTable::forLocale("xx_NOWHERE").isUtf8());
}

TEST(Glyphs, ANameThatSaysUtf8IsUtf8) {
  // Case and hyphens in the codeset are ignored and "@euro" is cut off before comparing. The name
  // alone decides, so these locales need not be installed.
  for (const char* name : {"en_US.UTF-8", "en_US.utf8", "de_DE.UTF-8@euro", "C.UTF-8"})
    EXPECT_TRUE(GlyphTable::forLocale(name).isUtf8()) << name;
}

TEST(Glyphs, TheEnvironmentNamesTheLocaleAsSetlocaleReadsIt) {
  // Copies the value, because the pointer from getenv may not survive the setenv calls below;
  // nullopt keeps an unset variable apart from an empty one.
  const auto keep = [](const char* name) {
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
  };
  const auto all = keep("LC_ALL"), ctype = keep("LC_CTYPE"), lang = keep("LANG");
  ::setenv("LANG", "C.UTF-8", 1);
  ::unsetenv("LC_CTYPE");
  ::setenv("LC_ALL", "C", 1);
  EXPECT_FALSE(GlyphTable::forLocale("").isUtf8());  // LC_ALL comes first
  ::unsetenv("LC_ALL");
  // With LC_ALL and LC_CTYPE both unset, LANG decides.
  EXPECT_TRUE(GlyphTable::forLocale("").isUtf8());
  ::setenv("LC_CTYPE", "POSIX", 1);
  // LC_CTYPE outranks LANG, which still says UTF-8.
  EXPECT_FALSE(GlyphTable::forLocale("").isUtf8());
  // Puts the environment back for later tests in this process, unsetting what was not set before.
  for (const auto& [name, value] : {std::pair{"LC_ALL", all}, {"LC_CTYPE", ctype}, {"LANG", lang}})
    value ? ::setenv(name, value->c_str(), 1) : ::unsetenv(name);
}

}  // namespace
}  // namespace svmenu
