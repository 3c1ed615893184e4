#pragma once
#include "dos/start_failure.h"

namespace svmenu {

// The kind of failure of an interpreter that could not be started, from the
// host's errno: a shortage when memory or processes ran short (ENOMEM,
// EAGAIN), anything else otherwise (a missing file, no permission, a format
// the host cannot run).
StartFailure startFailureOf(int error);

}  // namespace svmenu
