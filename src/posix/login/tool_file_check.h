#pragma once
// What a job runs must be safe to run for whoever runs the menu. Before the
// setup copy of every job the menu looks at the same paths:
//  - the tool directory, and each directory above it up to drive C's own;
//  - every entry of the tool directory but the setup file (STARTUP.SV, the
//    entry the setup copy writes, which the operators must be able to write);
//  - the interpreter, and the directory that holds it.
//
// At a login a job runs only files that the account cannot change: were it
// able to replace BACKUP, a .SV file or the interpreter (through an sftp
// session that no login shell guards, say), the menu would run a program of
// the account's own for it. This is asked with the account's own rights
// (faccessat with AT_EACCESS, and lstat for symbolic links). A path the
// account may write, or one that it owns (a symbolic link it may point
// elsewhere, a file or directory whose mode it may change), is changeable.
//
// Root can change everything, so for root the question is the other way
// round, as sshd and cron ask it of what they run: could another account
// change a file that root would run? None of the paths may be owned by an
// account other than root, nor be writable by group or others; a symbolic
// link is looked at by its own owner, and then by the file it points to. An
// operator who could replace BACKUP would otherwise have root run it.
#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "posix/posix_dos_host.h"

namespace svmenu {

// The paths above, in that order. The tool directory's path lies in drive
// C's (as drive_mapping.h maps it); `setupFile` is matched in it as a DOS
// name.
std::vector<std::string> toolFilePaths(const std::string& driveCRoot, const std::string& toolDirectory,
                                       const std::string& interpreter, std::string_view setupFile);

// Whether the account of effective uid `uid` can change the file at `path`.
// `uid` is the process's own effective uid: faccessat asks with its rights.
bool accountCanChange(const std::string& path, uid_t uid);

// Every one of the paths that the account can change, in that order (for a
// check that names them all).
std::vector<std::string> changeableToolFiles(const std::string& driveCRoot, const std::string& toolDirectory,
                                             const std::string& interpreter, uid_t uid, std::string_view setupFile);

// The host path of the first of the paths that the account can change, or
// nothing when it can change none of them.
std::optional<std::string> changeableToolFile(const std::string& driveCRoot, const std::string& toolDirectory,
                                              const std::string& interpreter, uid_t uid, std::string_view setupFile);

// What lets another account change the file at `path` that root would run:
// "owned by another account", "writable by group", "writable by others" or
// "writable by group and others"; for a symbolic link of root's, the same
// of the file it points to, as "points to a file owned by another account"
// and so on. Nothing when it is root's alone, or when there is no such file.
std::optional<std::string> openToOtherAccounts(const std::string& path);

// The first of the paths that another account could change, with why, or
// nothing when root's job may run them all.
std::optional<ChangeableToolFile> toolFileOpenToOthers(const std::string& driveCRoot,
                                                       const std::string& toolDirectory,
                                                       const std::string& interpreter, std::string_view setupFile);

// The guard for a menu started as a login or not, by effective uid `uid`
// (the process's own: the account's check asks with its rights): before
// each job, root's check for root, at a login or not; the account's at any
// other login; and none otherwise.
ToolFileGuard toolFileGuardFor(bool login, uid_t uid, std::string setupFile);

}  // namespace svmenu
