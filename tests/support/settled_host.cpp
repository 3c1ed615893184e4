/*
 * Each function settles the environment afresh and caches nothing, so a variable a test changes
 * counts from the next call on. The default FileSettings stands for having no settings file.
 */
#include "support/settled_host.h"

#include "posix/environment.h"
#include "posix/own_executable_path.h"
#include "posix/run_command.h"

namespace svmenu::testing {

SettledSettings settledFromEnvironment() {
  return settleSettings(false, FileSettings{}, environmentEntries(), ownExecutablePath());
}

std::string settledDriveC() { return settledFromEnvironment().settings.driveC.value; }

PosixDosHost hostFromEnvironment(ProcessSignals& signals) {
  SettledSettings settled = settledFromEnvironment();
  // The host takes over both parts of the local result by move.
  return PosixDosHost(signals, std::move(settled.settings), std::move(settled.jobEnvironment), {},
                      ownExecutablePath());
}

int runFromEnvironment(Console& console, std::string_view command) {
  const SettledSettings settled = settledFromEnvironment();
  ProcessSignals signals;
  return runCommand(console, signals, command, JobInterpreter(settled.settings, ownExecutablePath()),
                    settled.jobEnvironment);
}

}  // namespace svmenu::testing
