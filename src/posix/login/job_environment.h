#pragma once
// The environment of a job at a login, built afresh rather than inherited:
// what the account brings along (~/.pam_environment, LD_* entries, a
// TERMINFO of its own) must not reach the tool or the interpreter.
//
//  - HOME, USER, LOGNAME and SHELL from the account's passwd entry;
//  - PATH, COMSPEC and SVMENU_DRIVE_C as the menu uses them (COMSPEC the
//    bundled interpreter's path when the settings name none, and none when
//    that is empty: unknown);
//  - TERM;
//  - LANG, LC_* and TZ where the value names a locale or a zone rather than
//    a file: no '/' at its start and no "..".
// Nothing else.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "posix/account_entry.h"
#include "posix/login/settings_order.h"

namespace svmenu {

// Whether a LANG, LC_* or TZ value names a locale or a zone, not a file.
bool namesLocaleOrZone(std::string_view value);

// The entries, in that order; of `environment` (NAME=VALUE entries) only
// the first entry of each name counts.
std::vector<std::string> jobEnvironment(const MenuSettings& settings, const std::optional<AccountEntry>& account,
                                        const std::string& bundledInterpreter,
                                        const std::vector<std::string>& environment);

}  // namespace svmenu
