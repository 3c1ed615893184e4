#pragma once
// The command tail DOS hands to a program: "/C " and the command, in 127
// bytes with the closing carriage return.
#include <cstddef>
#include <string_view>

namespace svmenu {

// The longest command a DOS command tail holds after "/C ".
inline constexpr std::size_t longestCommand = 124;

// Throws FatalError "Illegal function call" for a command longer than
// longestCommand, as DOS refuses to load a program with it.
void requireCommandFits(std::string_view command);

}  // namespace svmenu
