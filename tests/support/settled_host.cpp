#include "support/settled_host.h"

#include "posix/environment.h"
#include "posix/run_command.h"

namespace svmenu::testing {

SettledSettings settledFromEnvironment() { return settleSettings(false, FileSettings{}, environmentEntries()); }

std::string settledDriveC() { return settledFromEnvironment().settings.driveC.value; }

PosixDosHost hostFromEnvironment() {
  SettledSettings settled = settledFromEnvironment();
  return PosixDosHost(std::move(settled.settings), std::move(settled.jobEnvironment));
}

int runFromEnvironment(Console& console, std::string_view command) {
  const SettledSettings settled = settledFromEnvironment();
  return runCommand(console, command, settled.settings, settled.jobEnvironment);
}

}  // namespace svmenu::testing
