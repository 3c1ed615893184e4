#pragma once
// A oneshot unit's command started as systemd starts it, for tests on a
// machine where no systemd runs: the unit file and its drop-ins read for
// ExecStart=, User=, Group= and Environment=, then the command run detached
// (support/detached_run.h) with what the service manager gives a system
// service (systemd.exec(5)):
//  - the account of User= and Group=, with the user's supplementary groups;
//  - the environment: PATH as Debian's systemd sets it, INVOCATION_ID, and
//    with User= the account's HOME, USER, LOGNAME and SHELL; then the unit's
//    Environment= lines; nothing of the test's own environment (nor a
//    locale, which a host without one configured does not give either);
//  - the root directory as the working directory, standard input /dev/null,
//    a session of its own and default signal dispositions.
// What the unit's sandboxing settings do (NoNewPrivileges=, PrivateTmp=,
// ProtectHome=, ...) is not applied.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/detached_run.h"

namespace svmenu::testing {

struct UnitStart {
  std::vector<std::string> command;  // ExecStart's words
  std::optional<std::string> user;
  std::optional<std::string> group;
  EnvChanges environment;  // the Environment= lines, in order
};

// Reads the unit's text and then each drop-in's, a later setting in place
// of an earlier one (an empty ExecStart= drops the command). `instance`
// stands for %i. Throws std::runtime_error on a line it cannot read: a
// quoted or specifier-laden value other than %i, a second ExecStart.
UnitStart readUnitStart(const std::vector<std::string>& texts, std::string_view instance);

// Starts it. Throws std::runtime_error for a user or group that is not
// there.
std::unique_ptr<DetachedRun> startUnit(const UnitStart& unit);

}  // namespace svmenu::testing
