#pragma once
// Why the command interpreter could not be started, in the two kinds DOS
// tells apart. Each host sorts its own error codes into them
// (posix/start_failure.h, windows/windows_dos_host.h); the message is DOS's.
#include "base/fatal_error.h"

namespace svmenu {

enum class StartFailure {
  shortage,  // the host lacked the memory or the processes for it
  other,     // anything else: a missing file, no permission, a format the host cannot run
};

// "Out of memory" for a shortage, "Illegal function call" for anything else.
ErrorMessage startFailureMessage(StartFailure failure);

}  // namespace svmenu
