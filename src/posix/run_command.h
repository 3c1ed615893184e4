#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "dos/command_tail.h"
#include "posix/command_interpreter.h"
#include "posix/process_signals.h"

namespace svmenu {

// Runs a command line through the job's command interpreter
// (command_interpreter.h) as `INTERPRETER /C COMMAND`, the line passed unchanged as one argument, and
// returns when the interpreter has ended, with its exit status (128 + n when
// signal n ended it). Nothing else of what it did is looked at. The steps are
// runInterpreter's (dos/run_interpreter.h); this host's own are these:
//
// The interpreter is a child process. While it runs the menu's signals
// (`signals`, the process's owner) are set as ProcessSignals::ChildRun says,
// and the interpreter starts with default signals (but an ignored stop at a
// login), an empty mask, `environment` as its environment and the menu's
// standard input, output and error, in the current directory; and with
// `lockDescriptor`, when there is one, the open directory of the job's lock
// (ChildProcess::start), so that the lock is held for as long as the
// interpreter, the tool or anything they started runs, the menu killed or
// not.
//
// Throws FatalError "Illegal function call" for a command longer than
// longestCommand and for an interpreter that cannot be started, "Out of
// memory" when the host lacks the memory or processes to start it. Throws
// ProgramEnd{128 + n} instead of starting the interpreter when a termination
// (signal n) has been asked for already, at the prompt, during an earlier
// command or at any moment since, and after the interpreter has ended when
// one was asked for while it ran, with the interpreter's status as its
// commandStatus: nothing more is started, and a command is never cut short by
// the menu.
int runCommand(Console& console, ProcessSignals& signals, std::string_view command,
               const JobInterpreter& interpreter, const std::vector<std::string>& environment,
               int lockDescriptor = -1);

}  // namespace svmenu
