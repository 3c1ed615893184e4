#pragma once
// Which glyphs the locale's character set can show (ansi/glyphs.h).
#include "ansi/glyphs.h"

namespace svmenu {

// The glyph table for the character set of the locale `name` ("" is the one
// the environment names, as setlocale(LC_CTYPE, "") would pick): UTF-8 when
// the name says so, otherwise what the locale's own character set has. The
// process's own locale is left as it is.
GlyphTable localeGlyphs(const char* name);

}  // namespace svmenu
