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
//
// Which of the two rules holds is chosen once (toolFilePolicyFor), and each
// rule is one function (unsafeToolFile) that the job and svmenu --check
// both ask: the job stops at the first file it finds, the check names them
// all.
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
std::vector<std::string> toolFilePaths(const std::string& driveCRoot, const std::string& toolHostPath,
                                       const std::string& interpreter, std::string_view setupFile);

// Whose rule a start's jobs are checked by.
struct ToolFilePolicy {
  enum class Rule {
    none,         // whoever starts the menu outside a login may change its files anyway
    accountsOwn,  // a login's: what the account (of effective uid `uid`) could change
    roots,        // root's: what another account could change
  };
  Rule rule = Rule::none;
  uid_t uid = 0;
  bool operator==(const ToolFilePolicy&) const = default;
};

// Root's rule for effective uid 0, at a login or not; the account's at any
// other login; none otherwise.
ToolFilePolicy toolFilePolicyFor(bool login, uid_t effectiveUid);

// The rule: why the file at `path` is not safe to run under the policy, or
// nothing when it is (or when there is no such file). For the account's
// rule `uid` must be the process's own effective uid: faccessat asks with
// its rights. Root's says what lets another account change it: "owned by
// another account", "writable by group", "writable by others" or "writable
// by group and others"; for a symbolic link of root's, the same of the file
// it points to, as "points to a file owned by another account" and so on.
std::optional<UnsafeToolFile> unsafeToolFile(const ToolFilePolicy& policy, const std::string& path);

// Every one of `paths` that is not safe, in their order (for a check that
// names them all).
std::vector<UnsafeToolFile> unsafeToolFiles(const ToolFilePolicy& policy, const std::vector<std::string>& paths);

// The first of them, or nothing (for a job).
std::optional<UnsafeToolFile> firstUnsafeToolFile(const ToolFilePolicy& policy,
                                                  const std::vector<std::string>& paths);

// The check's line for such a file, `who` being the account the check runs
// as: "operator can change /srv/dos/c/SAVANTOR/BACKUP, so every job is
// refused: ...", or "/srv/dos/c/SAVANTOR/BACKUP is owned by another account,
// so every job of root's is refused: ...".
std::string unsafeToolFileCheckText(const UnsafeToolFile& file, const std::string& who);

// The guard of the menu's jobs and --job's under the policy for `login` and
// `effectiveUid` (the process's own): none where the policy has no rule.
ToolFileGuard toolFileGuardFor(bool login, uid_t effectiveUid, std::string setupFile);

}  // namespace svmenu
