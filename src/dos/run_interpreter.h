#pragma once
// The one way a command line is run through the command interpreter, the
// same on every host. A host supplies only the steps that are its own
// (InterpreterRun): finding the interpreter, starting it, waiting for it, its
// signals while it runs, and whether the program has been asked to end.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "console/console.h"
#include "dos/start_failure.h"

namespace svmenu {

// One run of the command interpreter, as a host carries it out.
class InterpreterRun {
public:
  virtual ~InterpreterRun() = default;

  // Finds the interpreter that start() will start. Throws FatalError where
  // the host knows already that it cannot be started.
  virtual void findInterpreter() = 0;

  // The status the program is to end with because a termination has been
  // asked for (on POSIX 128 + the signal's number), or none. Once asked for,
  // it stays.
  virtual std::optional<int> terminationStatus() = 0;

  // Calls `run` with the host's signals set as they must be while a child
  // runs, and puts them back however `run` ends. A host without such signals
  // just calls it.
  virtual void whileChildRuns(const std::function<void()>& run) { run(); }

  // Starts the interpreter as `INTERPRETER /C COMMAND`, in the current
  // directory, with a copy of the environment and the program's standard
  // streams. Nothing when it started, else why it could not.
  virtual std::optional<StartFailure> start(std::string_view command) = 0;

  // What the host can tell of a start that failed, for the fatal error's
  // host detail (the interpreter's path, the setting that named it, the
  // host's reason); empty when it has nothing to add.
  virtual std::string startFailureDetail() const { return {}; }

  // Waits until the interpreter that start() started has ended, and returns
  // its exit status (as a shell gives it: 128 + n where signal n ended it).
  virtual int wait() = 0;
};

// Runs `command` through the interpreter and returns its exit status:
//  1. a command longer than a command tail holds is refused (FatalError
//     "Illegal function call", command_tail.h);
//  2. the interpreter is found;
//  3. a termination asked for already (at the prompt, during an earlier
//     command, at any moment since) ends the program before anything starts:
//     ProgramEnd with that status;
//  4. with the host's signals set for a child, the terminal is lent to the
//     interpreter (Console::lendToChild), the interpreter started and waited
//     for; one that cannot start is a FatalError, "Out of memory" or "Illegal
//     function call" as start_failure.h says;
//  5. a termination asked for while it ran ends the program now, with the
//     interpreter's status as the ProgramEnd's commandStatus: nothing more is
//     started, and a command is never cut short by the menu.
int runInterpreter(Console& console, InterpreterRun& run, std::string_view command);

}  // namespace svmenu
