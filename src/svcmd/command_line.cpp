/*
 * Turns the program's arguments into an option or one command line, and a line into words. An
 * empty optional means the arguments do not have that form, so a caller can try one function after
 * the other.
 */
#include "svcmd/command_line.h"

namespace svmenu::svcmd {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::optional<std::string> commandLineFromArguments(std::span<const std::string_view> arguments) {
  if (arguments.empty() || (arguments[0] != "/C" && arguments[0] != "/c")) return std::nullopt;
  std::string line;
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    // Blanks inside an argument stay: "a  b" and "c" give "a  b c".
    if (i > 1) line += ' ';
    line += arguments[i];
  }
  return line;
}

std::optional<InfoOption> infoOptionFromArguments(std::span<const std::string_view> arguments) {
  if (arguments.size() != 1) return std::nullopt;
  if (arguments[0] == "--help") return InfoOption::help;
  if (arguments[0] == "--version") return InfoOption::version;
  return std::nullopt;
}

std::vector<std::string> splitWords(std::string_view line) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && isBlank(line[i])) ++i;
    const std::size_t start = i;
    while (i < line.size() && !isBlank(line[i])) ++i;
    // Trailing blanks leave start at the line's end, so no empty word is added.
    if (i > start) words.emplace_back(line.substr(start, i - start));
  }
  return words;
}

}  // namespace svmenu::svcmd
