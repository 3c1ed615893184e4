#pragma once
// Which program runs the menu's commands.
//
// The COMSPEC setting (menu_settings.h), used unchanged: a DOS path when it
// begins with a drive letter and ':' or holds a '\' (mapped on drive C as
// drive_mapping.h says, from the current directory when it is relative), a
// host path as it is otherwise (a name without '/' is taken in the current
// directory, as DOS takes it; PATH is not searched). With no such setting,
// the svcmd in the directory of the running program, the host's counterpart
// of the root's COMMAND.COM.
#include <string>

#include "posix/menu_settings.h"

namespace svmenu {

// The interpreter's host path. Throws FatalError "Illegal function call" when
// a DOS path names nothing or the running program cannot be found.
std::string commandInterpreter(const MenuSettings& settings);

// The svcmd in the directory of the running program. Throws as above when
// the running program cannot be found.
std::string bundledInterpreter();

// The directory of the running program's executable.
std::string executableDirectory();

// Where the interpreter came from, as the host's reports name it: "from
// COMSPEC in /etc/svmenu.conf line 2", "from COMSPEC in the environment",
// "the svcmd beside svmenu, no COMSPEC given".
std::string interpreterSource(const MenuSettings& settings);

}  // namespace svmenu
