/*
 * Fills the tables that turn a code page 437 byte into the bytes to send, either from cp437ToUtf8
 * or from asciiLookalike. Both factories go through setGlyph for all 256 codes. Only utf8() sets
 * the flag, and a later setGlyph leaves it unchanged.
 */
#include "ansi/glyphs.h"

#include <cstring>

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


}  // namespace

char asciiLookalike(std::uint8_t code) {
  if (code < 32) return lowLookalikes[code];
  if (code < 127) return static_cast<char>(code);
  // Code 127 is index 0 and 255 is index 128; 196 gives index 69, a '-'.
  return highLookalikes[code - 127];
}

void GlyphTable::setGlyph(std::uint8_t code, std::string_view bytes) {
  Entry& entry = entries_[code];
  // The size is not checked here, so more than four bytes would run past the entry's array.
  std::memcpy(entry.bytes.data(), bytes.data(), bytes.size());
  entry.size = static_cast<std::uint8_t>(bytes.size());
}

GlyphTable GlyphTable::utf8() {
  GlyphTable table;
  table.utf8_ = true;
  // An int counter, since a std::uint8_t would wrap from 255 to 0 and never end the loop.
  for (int code = 0; code < 256; ++code) {
    const auto c = static_cast<std::uint8_t>(code);
    table.setGlyph(c, cp437ToUtf8(c));
  }
  return table;
}

GlyphTable GlyphTable::ascii() {
  GlyphTable table;
  for (int code = 0; code < 256; ++code) {
    const auto c = static_cast<std::uint8_t>(code);
    const char lookalike = asciiLookalike(c);
    table.setGlyph(c, std::string_view(&lookalike, 1));
  }
  return table;
}

}  // namespace svmenu
