#pragma once
#include <cstddef>
#include <string_view>

#include "console/console.h"

namespace svmenu {

// The longest command a DOS command tail holds after "/C ".
inline constexpr std::size_t longestCommand = 124;

// Runs a command line through the command interpreter (command_interpreter.h)
// as `INTERPRETER /C COMMAND`, the line passed unchanged as one argument, and
// returns when the interpreter has ended; its exit status is not read.
//
// The terminal is the interpreter's while it runs (Console::lendToChild), the
// menu's signals are set as child_signals.h says, and the interpreter starts
// with default signals, an empty mask, a copy of the environment and the
// menu's standard input, output and error, in the current directory.
//
// Throws FatalError "Illegal function call" for a command longer than
// longestCommand and for an interpreter that cannot be started, "Out of
// memory" when the host lacks the memory or processes to start it. Throws
// ProgramEnd{128 + n} after the interpreter has ended when SIGTERM or SIGHUP
// (n) came while it ran, so that nothing more is started, and instead of
// starting it when one is already pending (held back by the terminal side).
void runCommand(Console& console, std::string_view command);

}  // namespace svmenu
