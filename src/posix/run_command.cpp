#include "posix/run_command.h"

#include <sys/wait.h>

#include <optional>
#include <string>
#include <vector>

#include "base/fatal_error.h"
#include "base/program_end.h"
#include "posix/child_process.h"
#include "posix/command_interpreter.h"
#include "posix/process_signals.h"
#include "posix/start_failure.h"

namespace svmenu {

namespace {

// The status a shell would give for the wait status.
int exitStatusOf(int waitStatus) {
  if (WIFEXITED(waitStatus)) return WEXITSTATUS(waitStatus);
  if (WIFSIGNALED(waitStatus)) return 128 + WTERMSIG(waitStatus);
  return 0;
}

// `commandStatus`: the status of the command that ran while it was asked.
void endIfTerminationAsked(ProcessSignals& signals, std::optional<int> commandStatus = std::nullopt) {
  if (const int signal = signals.terminationSignal()) throw ProgramEnd{128 + signal, commandStatus};
}

}  // namespace

int runCommand(Console& console, std::string_view command, const MenuSettings& settings,
               const std::vector<std::string>& environment) {
  requireCommandFits(command);
  const std::string interpreter = commandInterpreter(settings);
  const std::vector<std::string> arguments{interpreter, "/C", std::string(command)};

  SignalsInUse signals;
  // One asked for before is as good a reason not to start anything.
  endIfTerminationAsked(*signals);
  int waitStatus = 0;
  {
    ProcessSignals::ChildRun childRun(*signals);
    auto lent = console.lendToChild();
    ChildProcess::Started started = ChildProcess::start(interpreter, arguments, environment);
    if (!started.child) throw FatalError(startFailureMessage(started.error), Place::startInterpreter);
    waitStatus = started.child->wait();
  }
  endIfTerminationAsked(*signals, exitStatusOf(waitStatus));
  return exitStatusOf(waitStatus);
}

}  // namespace svmenu
