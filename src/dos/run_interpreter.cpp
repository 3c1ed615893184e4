#include "dos/run_interpreter.h"

#include "base/fatal_error.h"
#include "base/program_end.h"
#include "dos/command_tail.h"

namespace svmenu {

namespace {

// `commandStatus`: the status of the command that ran while it was asked.
void endIfTerminationAsked(InterpreterRun& run, std::optional<int> commandStatus = std::nullopt) {
  if (const std::optional<int> status = run.terminationStatus()) throw ProgramEnd{*status, commandStatus};
}

}  // namespace

int runInterpreter(Console& console, InterpreterRun& run, std::string_view command) {
  requireCommandFits(command);
  run.findInterpreter();
  // One asked for before is as good a reason not to start anything.
  endIfTerminationAsked(run);
  int status = 0;
  // The signals are the child's before the terminal is lent and until it is
  // taken back: a Ctrl+C typed while the terminal is the child's is the
  // child's, never the menu's.
  run.whileChildRuns([&] {
    const auto lent = console.lendToChild();
    if (const std::optional<StartFailure> failure = run.start(command))
      throw FatalError(startFailureMessage(*failure), Place::startInterpreter, run.startFailureDetail());
    status = run.wait();
  });
  endIfTerminationAsked(run, status);
  return status;
}

}  // namespace svmenu
