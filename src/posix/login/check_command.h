#pragma once
// svmenu --check [ACCOUNT]: the check of a set-up (setup_check.h) as a
// command. It changes nothing, runs no tool and needs no terminal.
//
//  - Without ACCOUNT the check runs with the caller's rights, and with the
//    settings that a start of the caller's account would use: a login's
//    (the file alone, and the check of the files the account could change)
//    when the account's login shell is this svmenu, else those of a start
//    outside a login (the environment, then the file).
//  - With ACCOUNT (root only) it checks what a login of ACCOUNT meets: the
//    settings come from the file alone, and every item is looked at in a
//    child process that has taken ACCOUNT's uid, gid and groups, as the
//    login would have them.
//
// The lines go to standard output, their host names and paths with control
// characters escaped. Status 0 when no line is a fault (warnings allowed), 1
// when one is, 2 for a usage error: an ACCOUNT asked for by anyone but root,
// or one that has no passwd entry (a line on standard error says which).
#include <optional>
#include <string>

#include "posix/login/setup_check.h"

namespace svmenu {

struct CheckRequest {
  std::optional<std::string> account;
  bool operator==(const CheckRequest&) const = default;
};

// Runs the check and returns the status. `ownPath` is the running program.
int runCheckCommand(const CheckRequest& request, const ToolLayout& layout, const std::string& ownPath);

}  // namespace svmenu
