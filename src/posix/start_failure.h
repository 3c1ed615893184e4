#pragma once
#include "base/fatal_error.h"

namespace svmenu {

// The DOS message for an interpreter that could not be started, from the
// host's errno: "Out of memory" when memory or processes ran short (ENOMEM,
// EAGAIN), "Illegal function call" for anything else (a missing file, no
// permission, a format the host cannot run).
ErrorMessage startFailureMessage(int error);

}  // namespace svmenu
