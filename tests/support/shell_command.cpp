/*
 * Runs command lines through popen, gathering their output and exit status.
 */
#include "support/shell_command.h"

#include <sys/wait.h>

#include <cstdio>

namespace svmenu::testing {

CommandResult runShellCommand(const std::string& command) {
  CommandResult result;
  std::FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return result;
  char buffer[4096];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) result.output.append(buffer, got);
  // The output is read to its end first, so the command cannot block on a full pipe. An exit with
  // 3 gives 3, a kill gives -1.
  const int status = ::pclose(pipe);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

bool onPath(const std::string& program) {
  return runShellCommand("command -v " + program + " >/dev/null 2>&1").status == 0;
}

}  // namespace svmenu::testing
