#include "console/glyphs.h"

#include <langinfo.h>
#include <locale.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>

#include "console/cp437.h"

namespace svmenu {

namespace {

// Codes 0..31 and 127..255; 32..126 are themselves. Box drawing becomes
// + - | and =, arrows and triangles point with < > ^ v, letters lose their
// accents, shades and blocks become . : #.
constexpr std::string_view lowLookalikes = " oo****o#o#MFdd*><|!PS-|^v><L-^v";
constexpr std::string_view highLookalikes =
    "^"                 // 127 house
    "CueaaaaceeeiiiAA"  // 128..143
    "EaAooouuyOUcLYPf"  // 144..159
    "aiounNao?--%%!<>"  // 160..175
    ".:#|++++++|+++++"  // 176..191
    "++++-++++++++=++"  // 192..207
    "+++++++++++#####"  // 208..223
    "aBGpSsutFOOd8fen"  // 224..239
    "=+><()/~o..vn2# "; // 240..255

static_assert(lowLookalikes.size() == 32);
static_assert(highLookalikes.size() == 129);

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

char asciiLookalike(std::uint8_t code) {
  if (code < 32) return lowLookalikes[code];
  if (code < 127) return static_cast<char>(code);
  return highLookalikes[code - 127];
}

void GlyphTable::set(std::uint8_t code, std::string_view bytes) {
  Entry& entry = entries_[code];
  std::memcpy(entry.bytes.data(), bytes.data(), bytes.size());
  entry.size = static_cast<std::uint8_t>(bytes.size());
}

GlyphTable GlyphTable::utf8() {
  GlyphTable table;
  table.utf8_ = true;
  for (int code = 0; code < 256; ++code) {
    const auto c = static_cast<std::uint8_t>(code);
    table.set(c, cp437ToUtf8(c));
  }
  return table;
}

GlyphTable GlyphTable::ascii() {
  GlyphTable table;
  for (int code = 0; code < 256; ++code) {
    const auto c = static_cast<std::uint8_t>(code);
    const char lookalike = asciiLookalike(c);
    table.set(c, std::string_view(&lookalike, 1));
  }
  return table;
}

GlyphTable GlyphTable::forLocale(const char* name) {
  // A UTF-8 name is taken at its word: loading the locale only to read its
  // codeset would cost a third of the program's memory.
  if (namesUtf8(*name != '\0' ? std::string_view(name) : environmentLocale())) return utf8();

  // A private locale object: the process's locale (and every other user of
  // it) is not touched.
  const locale_t locale = ::newlocale(LC_CTYPE_MASK, name, static_cast<locale_t>(nullptr));
  if (locale == static_cast<locale_t>(nullptr)) return ascii();
  if (isUtf8Name(::nl_langinfo_l(CODESET, locale))) {
    ::freelocale(locale);
    return utf8();
  }

  // Another character set: each glyph it has in its own bytes, the rest as
  // look-alikes.
  GlyphTable table = ascii();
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
    table.set(static_cast<std::uint8_t>(code), std::string_view(bytes, size));
  }
  ::uselocale(previous);
  ::freelocale(locale);
  return table;
}

}  // namespace svmenu
