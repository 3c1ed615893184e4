#pragma once
// One command line of svcmd: the first word is the command (its case does
// not matter), the rest are its arguments. COPY is built in; any other word
// names a program (program_lookup.h) that is started with the words as they
// are. A blank line does nothing.
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace svmenu::svcmd {

// A program to start: its path, and its argument vector (the command word
// as written, then the other words).
struct ProgramStart {
  std::string path;
  std::vector<std::string> arguments;
};

// A shell's statuses for a command word that names no program (after "Bad
// command or file name"), and for one that names a file the user may not run
// (after "Access denied - WORD", where a regular file of the name is there
// but no program is) or a program found that the host would not start (after
// "Cannot run PATH - REASON"), so that whoever ran the line can tell them
// from a program's own failure.
inline constexpr int notFoundStatus = 127;
inline constexpr int cannotRunStatus = 126;

// The exit status of a finished command, or the program still to start.
using Outcome = std::variant<int, ProgramStart>;

// Carries out `line`; what it reports is appended to `report`, for standard
// output. `searchPath` is PATH's value.
Outcome interpretLine(std::string_view line, std::string& report, const std::optional<std::string>& searchPath);

}  // namespace svmenu::svcmd
