#pragma once
// The host as svmenu settles it outside a login with no settings file, from
// this process's environment as it is at the call: for tests that set up the
// environment (host_fixture.h) and then run commands and jobs.
#include <string>
#include <string_view>

#include "console/console.h"
#include "posix/login/settings_order.h"
#include "posix/posix_dos_host.h"
#include "posix/process_signals.h"

namespace svmenu::testing {

SettledSettings settledFromEnvironment();

// Its drive C.
std::string settledDriveC();

// With no tool-file guard, as outside a login; its commands run under
// `signals`, which must outlive it.
PosixDosHost hostFromEnvironment(ProcessSignals& signals);

// runCommand (posix/run_command.h) with those settings and job environment,
// under a signal owner of its own for the call.
int runFromEnvironment(Console& console, std::string_view command);

}  // namespace svmenu::testing
