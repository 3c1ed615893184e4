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
#include <optional>
#include <string>

#include "base/fatal_error.h"
#include "posix/menu_settings.h"

namespace svmenu {

// The interpreter's host path; `ownPath` is the running program's (empty:
// unknown). Throws FatalError "Illegal function call" when a DOS path names
// nothing or the running program cannot be found.
std::string commandInterpreter(const MenuSettings& settings, const std::string& ownPath);

// The svcmd in the directory of the running program at `ownPath`. Throws as
// above when it is unknown.
std::string bundledInterpreter(const std::string& ownPath);

// Where the interpreter came from, as the host's reports name it: "from
// COMSPEC in /etc/svmenu.conf line 2", "from COMSPEC in the environment",
// "the svcmd beside svmenu, no COMSPEC given".
std::string interpreterSource(const MenuSettings& settings);

// A job's interpreter, looked up once when the job starts (after its tool
// directory has become current, where a relative DOS path is taken from):
// the path that every command of the job and the check of its files use,
// or the fatal error that the first of them meets.
class JobInterpreter {
public:
  // Never throws FatalError: one is kept for path().
  JobInterpreter(const MenuSettings& settings, const std::string& ownPath);

  // The host path; throws the FatalError the lookup met.
  const std::string& path() const;
  // interpreterSource of the settings it was looked up with.
  const std::string& source() const { return source_; }

private:
  std::string path_;
  std::string source_;
  std::optional<FatalError> fault_;
};

}  // namespace svmenu
