/*
 * Checks localeGlyphs by the table it returns, first for names passed in, then for the empty name,
 * where the test sets the process's own locale variables and restores them at its end.
 */
#include "posix/tty/locale_glyphs.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace svmenu {
namespace {

TEST(LocaleGlyphs, TheLocaleChoosesTheCharacterSet) {
  EXPECT_TRUE(localeGlyphs("C.UTF-8").isUtf8());
  EXPECT_EQ(localeGlyphs("C.UTF-8").bytes(201), "\u2554");

  // The C locale's character set is ASCII: look-alikes, never a byte >= 0x80.
  const GlyphTable c = localeGlyphs("C");
  EXPECT_FALSE(c.isUtf8());
  for (int code = 0; code < 256; ++code) {
    const std::string_view bytes = c.bytes(static_cast<std::uint8_t>(code));
    // Stops here on a wrong size, since the next line reads bytes[0].
    ASSERT_EQ(bytes.size(), 1u) << code;
    EXPECT_EQ(bytes[0], asciiLookalike(static_cast<std::uint8_t>(code))) << code;
  }

  // A locale that does not exist: the safe choice.
  EXPECT_FALSE(localeGlyphs("xx_NOWHERE.none").isUtf8());
  EXPECT_FALSE(localeGlyphs("xx_NOWHERE").isUtf8());
}

TEST(LocaleGlyphs, ANameThatSaysUtf8IsUtf8) {
  // The text alone decides, so none of these locales need be installed: in de_DE.UTF-8@euro the
  // part between '.' and '@' folds to UTF8.
  for (const char* name : {"en_US.UTF-8", "en_US.utf8", "de_DE.UTF-8@euro", "C.UTF-8"})
    EXPECT_TRUE(localeGlyphs(name).isUtf8()) << name;
}

TEST(LocaleGlyphs, TheEnvironmentNamesTheLocaleAsSetlocaleReadsIt) {
  // Copies the value, since a later setenv may invalidate getenv's pointer.
  const auto keep = [](const char* name) {
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
  };
  const auto all = keep("LC_ALL"), ctype = keep("LC_CTYPE"), lang = keep("LANG");
  ::setenv("LANG", "C.UTF-8", 1);
  ::unsetenv("LC_CTYPE");
  ::setenv("LC_ALL", "C", 1);
  EXPECT_FALSE(localeGlyphs("").isUtf8());  // LC_ALL comes first
  ::unsetenv("LC_ALL");
  EXPECT_TRUE(localeGlyphs("").isUtf8());
  ::setenv("LC_CTYPE", "POSIX", 1);
  EXPECT_FALSE(localeGlyphs("").isUtf8());
  // An empty optional means the variable was unset, so it is removed again, not set to "".
  for (const auto& [name, value] : {std::pair{"LC_ALL", all}, {"LC_CTYPE", ctype}, {"LANG", lang}})
    value ? ::setenv(name, value->c_str(), 1) : ::unsetenv(name);
}

}  // namespace
}  // namespace svmenu
