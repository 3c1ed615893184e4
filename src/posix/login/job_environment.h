#pragma once
// The environment that every command of a job gets, built from the settled
// settings (posix/menu_settings.h) and the environment the menu was started
// with, which itself stays as it was.
//
// At a login it is built afresh rather than inherited: what the account
// brings along (~/.pam_environment, LD_* entries, a TERMINFO of its own)
// must not reach the tool or the interpreter.
//  - HOME, USER, LOGNAME and SHELL from the account's passwd entry;
//  - PATH, COMSPEC and SVMENU_DRIVE_C as the menu uses them (COMSPEC the
//    bundled interpreter's path when the settings name none, and none when
//    that is empty: unknown);
//  - TERM where it names a terminal type (namesTerminalType);
//  - LANG and LC_* where the value names a locale rather than a file, and TZ
//    where it names a zone or a rule rather than a file (namesLocale,
//    namesZone).
// Nothing else.
//
// Outside a login the job inherits the menu's environment, with each
// setting that it does not say already filled in.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "posix/account_entry.h"
#include "posix/menu_settings.h"

namespace svmenu {

// Whether a LANG or LC_* value names a locale, not a file: the C library
// loads a value with a '/' in it (or one that begins with ':', where a
// search path is read) as a path, so none of them passes, nor one that
// holds "..".
bool namesLocale(std::string_view value);

// Whether a TZ value names a zone (Europe/Berlin) or a rule (UTC0), not a
// file: the C library reads a value that begins with ':' or '/' as a zone
// file's path, and a zone name with ".." in it leaves the zone directory.
bool namesZone(std::string_view value);

// Whether a TERM value is a terminal type's name that a job may be given: 1
// to 64 bytes of ASCII letters, digits, '.', '_', '+' and '-'. Anything
// else (a control character, a path, a text a tool would echo) is left out.
bool namesTerminalType(std::string_view value);

// At a login: the TERM of `environment` (its first entry) that the job does
// not get, since it names no terminal type; nothing when there is none, or
// when it does.
std::optional<std::string> terminalTypeLeftOut(const std::vector<std::string>& environment);

// A login's: the entries, in that order; of `environment` (NAME=VALUE
// entries) only the first entry of each name counts.
std::vector<std::string> jobEnvironment(const MenuSettings& settings, const std::optional<AccountEntry>& account,
                                        const std::string& bundledInterpreter,
                                        const std::vector<std::string>& environment);

// Outside a login: `environment` as it stands, and each value that came
// from the file, or a drive C made absolute, in the place of the first entry
// of its name, or added at the end where there is none (as setenv(3) puts
// it). A drive C of "/", what an unset or empty entry stands for, and a
// default need no entry.
std::vector<std::string> inheritedJobEnvironment(const MenuSettings& settings,
                                                 const std::vector<std::string>& environment);

}  // namespace svmenu
