#include "dos/run_command.h"

#include <string>
#include <vector>

#include "console/fatal_error.h"
#include "console/program_end.h"
#include "dos/child_process.h"
#include "dos/child_signals.h"
#include "dos/command_interpreter.h"
#include "dos/start_failure.h"

namespace svmenu {

void runCommand(Console& console, std::string_view command) {
  if (command.size() > longestCommand) throw FatalError(ErrorMessage::illegalFunctionCall, Place::commandTail);
  const std::string interpreter = commandInterpreter();
  const std::vector<std::string> arguments{interpreter, "/C", std::string(command)};

  ChildSignals signals;
  // One that came before is as good a reason not to start anything.
  if (const int signal = signals.pendingTermination()) throw ProgramEnd{128 + signal};
  {
    auto lent = console.lendToChild();
    ChildProcess::Started started = ChildProcess::start(interpreter, arguments);
    if (!started.child) throw FatalError(startFailureMessage(started.error), Place::startInterpreter);
    started.child->wait();
  }
  if (const int signal = signals.pendingTermination()) throw ProgramEnd{128 + signal};
}

}  // namespace svmenu
