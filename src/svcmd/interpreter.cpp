/*
 * Splits a line into words and decides what the first one stands for: nothing, the built-in COPY,
 * or a program, which is returned for the caller to start rather than run here.
 */
#include "svcmd/interpreter.h"

#include "dos/dos_names.h"
#include "svcmd/command_line.h"
#include "svcmd/copy_command.h"
#include "posix/program_lookup.h"

namespace svmenu::svcmd {

Outcome interpretLine(std::string_view line, std::string& report, const std::optional<std::string>& searchPath) {
  std::vector<std::string> words = splitWords(line);
  if (words.empty()) return 0;
  // Tested before any lookup, so a program file named COPY cannot take the built-in's place.
  if (equalIgnoringAsciiCase(words[0], "COPY")) {
    return copyCommand(std::vector<std::string>(words.begin() + 1, words.end()), report);
  }
  ProgramLookup program = lookUpProgram(words[0], searchPath);
  switch (program.result) {
    case ProgramLookup::Result::found:
      return ProgramStart{std::move(program.path), std::move(words)};
    case ProgramLookup::Result::notRunnable:
      report += "Access denied - " + words[0] + "\n";
      return cannotRunStatus;
    case ProgramLookup::Result::notFound:
      break;
  }
  report += "Bad command or file name\n";
  return notFoundStatus;
}

}  // namespace svmenu::svcmd
