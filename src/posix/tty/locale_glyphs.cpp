#include "posix/tty/locale_glyphs.h"

#include <langinfo.h>
#include <locale.h>

#include <climits>
#include <cstdlib>
#include <cwchar>
#include <string>
#include <string_view>

#include "console/cp437.h"

namespace svmenu {

namespace {

bool isUtf8Name(std::string_view codeset) {
  std::string folded;
  for (const char c : codeset)
    if (c != '-') folded.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
  return folded == "UTF8";
}

// The locale name the environment gives for LC_CTYPE, as setlocale reads it.
std::string_view environmentLocale() {
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"})
    if (const char* value = std::getenv(variable); value != nullptr && *value != '\0') return value;
  return "C";
}

// A name of the form language_TERRITORY.codeset@modifier whose codeset says
// UTF-8 (as terminal multiplexers also decide).
bool namesUtf8(std::string_view name) {
  const auto dot = name.find('.');
  if (dot == std::string_view::npos) return false;
  return isUtf8Name(name.substr(dot + 1, name.find('@', dot) - dot - 1));
}

}  // namespace

GlyphTable localeGlyphs(const char* name) {
  // A UTF-8 name is taken at its word: loading the locale only to read its
  // codeset would cost a third of the program's memory.
  if (namesUtf8(*name != '\0' ? std::string_view(name) : environmentLocale())) return GlyphTable::utf8();

  // A private locale object: the process's locale (and every other user of
  // it) is not touched.
  const locale_t locale = ::newlocale(LC_CTYPE_MASK, name, static_cast<locale_t>(nullptr));
  if (locale == static_cast<locale_t>(nullptr)) return GlyphTable::ascii();
  if (isUtf8Name(::nl_langinfo_l(CODESET, locale))) {
    ::freelocale(locale);
    return GlyphTable::utf8();
  }

  // Another character set: each glyph it has in its own bytes, the rest as
  // look-alikes.
  GlyphTable table = GlyphTable::ascii();
  const locale_t previous = ::uselocale(locale);
  for (int code = 0; code < 256; ++code) {
    if (code >= 32 && code < 127) continue;  // ASCII is ASCII everywhere
    char bytes[MB_LEN_MAX];
    std::mbstate_t state{};
    const auto character = static_cast<wchar_t>(cp437ToUnicode(static_cast<std::uint8_t>(code)));
    const std::size_t size = std::wcrtomb(bytes, character, &state);
    if (size == static_cast<std::size_t>(-1) || size == 0 || size > 4) continue;
    // Never a control byte (C0, DEL or a lone C1), whatever the set says.
    const auto first = static_cast<unsigned char>(bytes[0]);
    if (first < 0x20 || first == 0x7F || (size == 1 && first >= 0x80 && first < 0xA0)) continue;
    table.setGlyph(static_cast<std::uint8_t>(code), std::string_view(bytes, size));
  }
  ::uselocale(previous);
  ::freelocale(locale);
  return table;
}

}  // namespace svmenu
