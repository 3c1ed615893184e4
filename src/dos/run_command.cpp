/*
 * Checks the command's length, runs the interpreter as a child on the lent terminal and turns its
 * wait status into a shell-style number. Termination is looked for twice, before the start and
 * after the child's end, and either time ProgramEnd is thrown in place of a result.
 */
#include "dos/run_command.h"

#include <sys/wait.h>

#include <string>
#include <vector>

#include "console/fatal_error.h"
#include "console/process_signals.h"
#include "console/program_end.h"
#include "dos/child_process.h"
#include "dos/command_interpreter.h"
#include "dos/start_failure.h"

namespace svmenu {

namespace {

// The status a shell would give for the wait status.
int exitStatusOf(int waitStatus) {
  // Exit code 3 gives 3; death by SIGKILL (9) gives 128 + 9 = 137.
  if (WIFEXITED(waitStatus)) return WEXITSTATUS(waitStatus);
  if (WIFSIGNALED(waitStatus)) return 128 + WTERMSIG(waitStatus);
  return 0;
}

void endIfTerminationAsked(ProcessSignals& signals) {
  if (const int signal = signals.terminationSignal()) throw ProgramEnd{128 + signal};
}

}  // namespace

int runCommand(Console& console, std::string_view command) {
  if (command.size() > longestCommand) throw FatalError(ErrorMessage::illegalFunctionCall, Place::commandTail);
  const std::string interpreter = commandInterpreter();
  const std::vector<std::string> arguments{interpreter, "/C", std::string(command)};

  SignalsInUse signals;
  // One asked for before is as good a reason not to start anything.
  endIfTerminationAsked(*signals);
  int waitStatus = 0;
  {
    // Declared before the loan and so destroyed after it: the terminal's loan ends while this
    // object still lives, also when a failed start throws.
    ProcessSignals::ChildRun childRun(*signals);
    auto lent = console.lendToChild();
    ChildProcess::Started started = ChildProcess::start(interpreter, arguments);
    if (!started.child) throw FatalError(startFailureMessage(started.error), Place::startInterpreter);
    waitStatus = started.child->wait();
  }
  endIfTerminationAsked(*signals);
  return exitStatusOf(waitStatus);
}

}  // namespace svmenu
