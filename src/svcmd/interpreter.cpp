#include "svcmd/interpreter.h"

#include "dos/dos_names.h"
#include "svcmd/command_line.h"
#include "svcmd/copy_command.h"
#include "posix/program_lookup.h"

namespace svmenu::svcmd {

Outcome interpretLine(std::string_view line, std::string& report, const std::optional<std::string>& searchPath) {
  std::vector<std::string> words = splitWords(line);
  if (words.empty()) return 0;
  if (equalIgnoringAsciiCase(words[0], "COPY")) {
    return copyCommand(std::vector<std::string>(words.begin() + 1, words.end()), report);
  }
  auto path = findProgram(words[0], searchPath);
  if (!path) {
    report += "Bad command or file name\n";
    return notFoundStatus;
  }
  return ProgramStart{std::move(*path), std::move(words)};
}

}  // namespace svmenu::svcmd
