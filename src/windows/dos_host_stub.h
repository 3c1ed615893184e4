#pragma once
// STAND-IN: the DOS host interface the DOS services will reach the host
// through (src/dos/dos_host.h). Declared here with the same shape until that
// header exists; then this file goes and its includes point there.
#include <string_view>

#include "console/console.h"

namespace svmenu {

class DosHost {
public:
  virtual ~DosHost() = default;
  // Makes the directory named by a DOS path current. Throws FatalError
  // "Path not found" / "Path/File access error".
  virtual void changeDirectory(std::string_view dosPath) = 0;
  // Runs `INTERPRETER /C command` and waits for it; returns its exit status.
  // The terminal is lent to it for the run (Console::lendToChild). Throws
  // FatalError "Out of memory" / "Illegal function call" when it cannot be
  // started.
  virtual int runCommand(Console& console, std::string_view command) = 0;
};

}  // namespace svmenu
