// svcmd: a DOS-style command interpreter for the menu's job commands.
//
//   svcmd /C COMMAND [ARGUMENT...]
//   svcmd --help | --version
//
// Runs one command line and ends with its status: the built-in COPY, or a
// program found in the current directory or on PATH. No /C: usage, status 2.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "posix/environment.h"
#include "posix/output.h"
#include "svcmd/command_line.h"
#include "svcmd/interpreter.h"
#include "svcmd/start_program.h"
#include "version.h"

// Everything goes out through write(2), with no C++ stream: a program that
// uses none does not set up the standard streams and their locale at each
// start, and svcmd starts twice for every job.
namespace {

// The answer to --help or --version; 1 when it could not be written.
int answer(svmenu::svcmd::InfoOption option) {
  const std::string text = option == svmenu::svcmd::InfoOption::help
                               ? std::string(svmenu::svcmd::helpText)
                               : "svcmd " + std::string(svmenu::version) + "\n";
  if (svmenu::writeAll(STDOUT_FILENO, text)) return 0;
  const int error = errno;
  svmenu::writeAll(STDERR_FILENO,
                   "svcmd: cannot write to standard output: " + std::string(std::strerror(error)) + "\n");
  return 1;
}

int run(int argc, char** argv) {
  const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  if (const auto option = svmenu::svcmd::infoOptionFromArguments(arguments)) return answer(*option);
  const auto line = svmenu::svcmd::commandLineFromArguments(arguments);
  if (!line) {
    svmenu::writeAll(STDERR_FILENO, svmenu::svcmd::usageText);
    return 2;
  }
  const std::optional<std::string> searchPath = svmenu::environmentValue("PATH");

  std::string report;
  const auto outcome = svmenu::svcmd::interpretLine(*line, report, searchPath);
  svmenu::writeAll(STDOUT_FILENO, report);
  if (const int* status = std::get_if<int>(&outcome)) return *status;

  const auto& program = std::get<svmenu::svcmd::ProgramStart>(outcome);
  const int error = svmenu::svcmd::startProgram(program);
  svmenu::writeAll(STDOUT_FILENO, "Cannot run " + program.path + " - " + std::strerror(error) + "\n");
  return svmenu::svcmd::cannotRunStatus;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return run(argc, argv);
  } catch (const std::bad_alloc&) {
    std::fputs("Out of memory\n", stdout);
    return 1;
  }
}
