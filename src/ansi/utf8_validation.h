#pragma once
// Which bytes make a valid UTF-8 character: the rules the key decoder cuts
// characters by, so that a bad sequence is never handed on as a key.
#include <cstddef>
#include <cstdint>

namespace svmenu {

// The length of the character that `lead` begins (2 to 4), or 0 when it
// begins none: ASCII, a continuation byte, and the bytes that can never be
// UTF-8 (0xC0, 0xC1, 0xF5 to 0xFF).
int utf8Length(std::uint8_t lead);

// Whether `byte` may stand at `index` (1 to 3) after `lead`: the second byte
// rules out overlong forms, surrogates and code points past U+10FFFF.
bool continuesUtf8(std::uint8_t lead, std::size_t index, std::uint8_t byte);

}  // namespace svmenu
