/*
 * Hands the words to execv as a null-terminated array of pointers into `program`, whose strings
 * must outlive the call.
 */
#include "svcmd/start_program.h"

#include <unistd.h>

#include <cerrno>

namespace svmenu::svcmd {

int startProgram(const ProgramStart& program) {
  std::vector<char*> argv;
  argv.reserve(program.arguments.size() + 1);
  for (const auto& argument : program.arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  execv(program.path.c_str(), argv.data());
  return errno;
}

}  // namespace svmenu::svcmd
