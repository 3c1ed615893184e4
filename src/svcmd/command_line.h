#pragma once
// The command line of `svcmd /C LINE`: taking it from the program's arguments
// and cutting it into words.
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace svmenu::svcmd {

// The one-line usage message written to standard error without /C.
inline constexpr std::string_view usageText = "usage: svcmd /C COMMAND [ARGUMENT...]\n";

// The line that follows /C (or /c) in the arguments after the program name.
// Several arguments after the switch are joined by single blanks into one
// line, as DOS sees one command tail. Anything but a /C first: no line.
std::optional<std::string> commandLineFromArguments(std::span<const std::string_view> arguments);

// The words of a line: runs of characters between blanks (space or tab).
// Nothing else separates or groups words: quotes, `;`, `|`, `*`, `$(...)`
// are characters like any other.
std::vector<std::string> splitWords(std::string_view line);

}  // namespace svmenu::svcmd
