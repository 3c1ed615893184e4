// svcmd: a DOS-style command interpreter for the menu's job commands.
//
//   svcmd /C COMMAND [ARGUMENT...]
//   svcmd --help | --version
//
// Runs one command line and ends with its status: the built-in COPY, or a
// program found in the current directory or on PATH. No /C: usage, status 2.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <new>
#include <string_view>
#include <vector>

#include "posix/environment.h"
#include "svcmd/command_line.h"
#include "svcmd/interpreter.h"
#include "svcmd/start_program.h"
#include "version.h"

namespace {

// The answer to --help or --version; 1 when it could not be written.
int answer(svmenu::svcmd::InfoOption option) {
  if (option == svmenu::svcmd::InfoOption::help) {
    std::cout << svmenu::svcmd::helpText;
  } else {
    std::cout << "svcmd " << svmenu::version << '\n';
  }
  errno = 0;
  std::cout.flush();
  if (std::cout) return 0;
  const int error = errno;
  std::cerr << "svcmd: cannot write to standard output: " << std::strerror(error) << '\n' << std::flush;
  return 1;
}

int run(int argc, char** argv) {
  const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  if (const auto option = svmenu::svcmd::infoOptionFromArguments(arguments)) return answer(*option);
  const auto line = svmenu::svcmd::commandLineFromArguments(arguments);
  if (!line) {
    std::cerr << svmenu::svcmd::usageText << std::flush;
    return 2;
  }
  const std::optional<std::string> searchPath = svmenu::environmentValue("PATH");

  const auto outcome = svmenu::svcmd::interpretLine(*line, std::cout, searchPath);
  std::cout.flush();
  if (const int* status = std::get_if<int>(&outcome)) return *status;

  const auto& program = std::get<svmenu::svcmd::ProgramStart>(outcome);
  const int error = svmenu::svcmd::startProgram(program);
  std::cout << "Cannot run " << program.path << " - " << std::strerror(error) << '\n' << std::flush;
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
