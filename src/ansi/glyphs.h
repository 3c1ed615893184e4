#pragma once
// How each code page 437 byte is sent to the terminal: its Unicode character
// in the bytes of the locale's character set (UTF-8 in any modern locale), or
// its nearest ASCII look-alike where that character set has no such
// character, so that a C locale shows `+==+` frames instead of mojibake.
// Which table a locale calls for is the host's to say (posix/tty/locale_glyphs.h).
#include <array>
#include <cstdint>
#include <string_view>

namespace svmenu {

// The printable ASCII character that looks most like the code's glyph.
char asciiLookalike(std::uint8_t code);

class GlyphTable {
public:
  // Every code as its Unicode character in UTF-8.
  static GlyphTable utf8();
  // Every code as its ASCII look-alike: no byte at or above 0x80.
  static GlyphTable ascii();
  std::string_view bytes(std::uint8_t code) const { return {entries_[code].bytes.data(), entries_[code].size}; }
  bool isUtf8() const { return utf8_; }

  // Sends `code` as `bytes` (at most four) instead.
  void setGlyph(std::uint8_t code, std::string_view bytes);

private:
  struct Entry {
    std::array<char, 4> bytes{};
    std::uint8_t size = 0;
  };

  std::array<Entry, 256> entries_{};
  bool utf8_ = false;
};

}  // namespace svmenu
