#pragma once
// Starting the program of a command line.
//
// svcmd does nothing after the program, so it becomes the program: execv(2)
// replaces it in the same process. The caller (the menu) waits for that
// process and sees the program's own exit status or the signal that ended
// it, exactly as if it had started the program itself; signals from the
// terminal (Ctrl+C) reach the program directly; and svcmd's signal
// dispositions, which it leaves as it got them, are the program's.
// No shell is involved: every word arrives as one argument, unexpanded.
#include "svcmd/interpreter.h"

namespace svmenu::svcmd {

// Returns only when the program could not be started: the errno of execv.
int startProgram(const ProgramStart& program);

}  // namespace svmenu::svcmd
