#pragma once
// Which program runs the menu's commands.
//
// The value of the first environment entry that begins with exactly
// "COMSPEC=", used unchanged: a DOS path when it begins with a drive letter
// and ':' or holds a '\' (mapped as drive_mapping.h says), a host path as it
// is otherwise (a name without '/' is taken in the current directory, as DOS
// takes it; PATH is not searched). With no such entry, the svcmd in the
// directory of the running program, the host's counterpart of the root's
// COMMAND.COM.
#include <string>

namespace svmenu {

// The interpreter's host path. Throws FatalError "Illegal function call" when
// a DOS path names nothing or the running program cannot be found.
std::string commandInterpreter();

// The svcmd in the directory of the running program. Throws as above when
// the running program cannot be found.
std::string bundledInterpreter();

// The directory of the running program's executable.
std::string executableDirectory();

}  // namespace svmenu
