#pragma once
// One command line of svcmd: the first word is the command (its case does
// not matter), the rest are its arguments. COPY is built in; any other word
// names a program (program_lookup.h) that is started with the words as they
// are. A blank line does nothing.
#include <optional>
#include <ostream>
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

// The exit status of a finished command, or the program still to start.
using Outcome = std::variant<int, ProgramStart>;

// Carries out `line`; reports go to `out`. `searchPath` is PATH's value.
Outcome interpretLine(std::string_view line, std::ostream& out, const std::optional<std::string>& searchPath);

}  // namespace svmenu::svcmd
