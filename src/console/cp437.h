#pragma once
// Code page 437, the PC's character set, in Unicode.
#include <cstdint>
#include <string>

namespace svmenu {

// The Unicode character a PC shows for a code page 437 byte. Code 0 and 255
// show as blanks on a PC and map to U+0020 and U+00A0.
char32_t cp437ToUnicode(std::uint8_t code);

// The UTF-8 bytes of cp437ToUnicode(code).
std::string cp437ToUtf8(std::uint8_t code);

// The UTF-8 encoding of one Unicode scalar value.
std::string utf8Encode(char32_t character);

}  // namespace svmenu
