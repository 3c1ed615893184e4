#pragma once
// Thrown to end the program with an exit status: by endProgram, at the end of
// redirected keyboard input, and when a terminating signal arrives while the
// program waits. The program's entry catches it; unwinding on the way gives
// every resource (the terminal's mode above all) back in order.
#include <optional>

namespace svmenu {

struct ProgramEnd {
  int status;
  // When the end was asked for while a command ran: that command's exit
  // status, for the job log (the command was let finish).
  std::optional<int> commandStatus = std::nullopt;
};

}  // namespace svmenu
