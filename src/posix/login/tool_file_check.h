#pragma once
// At a login a job runs only files that the account cannot change: were it
// able to replace BACKUP, a .SV file or the interpreter (through an sftp
// session that no login shell guards, say), the menu would run a program of
// the account's own for it.
//
// Looked at with the account's own rights (faccessat with AT_EACCESS, and
// lstat for symbolic links), before the setup copy of every job:
//  - the tool directory, and each directory above it up to drive C's own;
//  - every entry of the tool directory but the setup file (STARTUP.SV, the
//    entry the setup copy writes, which the account must be able to write);
//  - the interpreter, and the directory that holds it.
// A path the account may write, or one that it owns (a symbolic link it may
// point elsewhere, a file or directory whose mode it may change), is
// changeable. `uid` is the account's effective uid: faccessat asks with the
// same rights.
#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "posix/posix_dos_host.h"

namespace svmenu {

// Whether the account of effective uid `uid` can change the file at `path`.
bool accountCanChange(const std::string& path, uid_t uid);

// The paths above, in that order: what a job runs or reads its setup from.
// The tool directory's path lies in drive C's (as drive_mapping.h maps it);
// `setupFile` is matched in it as a DOS name.
std::vector<std::string> toolFilesJobsRun(const std::string& driveCRoot, const std::string& toolDirectory,
                                          const std::string& interpreter, std::string_view setupFile);

// Every one of them that the account of effective uid `uid` can change, in
// that order (for a check that names them all).
std::vector<std::string> changeableToolFiles(const std::string& driveCRoot, const std::string& toolDirectory,
                                             const std::string& interpreter, uid_t uid, std::string_view setupFile);

// The host path of the first changeable file, in the order above, or
// nothing when the account can change none of them. The tool directory's
// path lies in drive C's (as drive_mapping.h maps it); `setupFile` is
// matched in it as a DOS name.
std::optional<std::string> changeableToolFile(const std::string& driveCRoot, const std::string& toolDirectory,
                                              const std::string& interpreter, uid_t uid, std::string_view setupFile);

// The guard of a login's host: the check above for the account's effective
// uid before each job, and none for root, who can change everything anyway.
ToolFileGuard loginToolFileGuard(std::string setupFile);

}  // namespace svmenu
