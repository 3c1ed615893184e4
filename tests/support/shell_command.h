#pragma once
// A shell command line run to its end, for tests that look at the build or
// the installed files through the host's own tools (readelf, man, gzip).
#include <string>

namespace svmenu::testing {

struct CommandResult {
  int status = -1;  // the exit status; -1 when it could not run or was killed
  std::string output;
};

// Runs `command` with /bin/sh and gives its standard output. The command is
// the test's own (quoted paths, no outside input).
CommandResult runShellCommand(const std::string& command);

// Whether the shell finds `program`.
bool onPath(const std::string& program);

}  // namespace svmenu::testing
