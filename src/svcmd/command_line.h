#pragma once
// The command line of `svcmd /C LINE`: taking it from the program's arguments
// and cutting it into words; and the two options beside it, --help and
// --version.
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace svmenu::svcmd {

// The one-line usage message written to standard error without /C.
inline constexpr std::string_view usageText = "usage: svcmd /C COMMAND [ARGUMENT...]\n";

// What --help writes to standard output: the usage line first.
inline constexpr std::string_view helpText =
    "usage: svcmd /C COMMAND [ARGUMENT...]\n"
    "       svcmd --help | --version\n"
    "\n"
    "A DOS-style command interpreter: runs one command line and ends with its\n"
    "status. The words after /C are joined by blanks into the line, and nothing\n"
    "after /C is an option of svcmd.\n"
    "\n"
    "  COPY SOURCE DESTINATION  copies one file of the current directory\n"
    "  NAME [ARGUMENT...]       runs the program NAME, NAME.COM, NAME.EXE or\n"
    "                           NAME.BAT (any case of letters) found in the\n"
    "                           current directory, then on PATH\n"
    "\n"
    "Options:\n"
    "  --help     show this help and end\n"
    "  --version  show the version and end\n"
    "\n"
    "Environment:\n"
    "  PATH  the directories searched for programs after the current directory\n"
    "\n"
    "The manual: man svcmd.\n";

// The two options, each the one argument: svcmd --help, svcmd --version.
enum class InfoOption { help, version };
std::optional<InfoOption> infoOptionFromArguments(std::span<const std::string_view> arguments);

// The line that follows /C (or /c) in the arguments after the program name.
// Several arguments after the switch are joined by single blanks into one
// line, as DOS sees one command tail. Anything but a /C first: no line.
std::optional<std::string> commandLineFromArguments(std::span<const std::string_view> arguments);

// The words of a line: runs of characters between blanks (space or tab).
// Nothing else separates or groups words: quotes, `;`, `|`, `*`, `$(...)`
// are characters like any other.
std::vector<std::string> splitWords(std::string_view line);

}  // namespace svmenu::svcmd
