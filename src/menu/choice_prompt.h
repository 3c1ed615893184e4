#pragma once
#include <cstdint>
#include <string_view>

#include "console/console.h"

namespace svmenu {

// The numeric value of a key text, as the PC program read it: its leading
// decimal digits, 0 when it starts with none. Never fails.
std::int16_t keyValue(std::string_view key);

// True for a key text found as a whole in the entries' keys, "12345":
// exactly "1" to "5".
bool isChoiceKey(std::string_view key);

// Draws the prompt on row 22 and takes keys until one of 1 to 5 comes.
std::int16_t readChoice(Console& console);

}  // namespace svmenu
