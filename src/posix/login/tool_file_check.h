#pragma once
// What a job runs must be safe to run for whoever runs the menu. Before the
// setup copy of every job the menu looks at the same paths (toolFilePaths):
//  - the tool directory;
//  - every entry of the tool directory but, under the account's rule, the
//    setup file (STARTUP.SV, the entry the setup copy writes, which the
//    operators must be able to write);
//  - the program that svcmd's lookup finds for the job's tool command, and
//    every directory it looks in on the way (the tool directory, PATH's);
//  - the interpreter;
//  - and every directory above each of them up to the root.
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
// operator who could replace BACKUP would otherwise have root run it. The
// setup file is among them for root: the tool reads it while it runs.
//
// Under both rules a sticky directory of root's (/tmp) changes nothing: in
// it only an entry's owner may rename or remove that entry. And the
// directory that the job changed into and locked must be the tool
// directory that was checked (its device and inode).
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

// The paths that a job runs or that could change what it runs, in this
// order, each once: the tool directory; every entry of it (but the setup
// file `setupFile`, a DOS name, under the account's rule); `lookedUp`; the
// interpreter. With each, every directory above it up to the root, as sshd
// checks what it trusts; and where a symbolic link lies on the way, the
// file it leads to and every directory above that.
std::vector<std::string> toolFilePaths(const ToolFilePolicy& policy, const std::string& toolHostPath,
                                       const std::string& interpreter, std::string_view setupFile,
                                       const std::vector<std::string>& lookedUp = {});

// What svcmd's lookup (program_lookup.h) goes through for each of the
// tool's `commands`, run in the tool directory: each directory it searches
// up to the one it finds the program in, and the program.
std::vector<std::string> lookedUpPaths(const std::vector<std::string_view>& commands,
                                       const std::optional<std::string>& searchPath, const std::string& toolHostPath);

// How the account of effective uid `uid` could change the file at `path`,
// the account's rule for one path: it owns it (a symbolic link it may point
// elsewhere, a mode it may change), or it may write it (faccessat with the
// process's own rights, so `uid` must be its effective uid; through a link,
// the file it points to). Nothing where it could not, for a sticky
// directory of root's itself (/tmp), and for a path with no file.
enum class AccountChange { owns, mayWrite };
std::optional<AccountChange> accountChangeOf(const std::string& path, uid_t uid);

// Root's rule for effective uid 0, at a login or not; the account's at any
// other login; none otherwise.
ToolFilePolicy toolFilePolicyFor(bool login, uid_t effectiveUid);

// Every one of `paths` that is not safe to run under the policy, in their
// order (for a check that names them all). A path with no file is safe. For
// the account's rule `uid` must be the process's own effective uid:
// faccessat asks with its rights. Root's says what lets another account
// change it: "owned by another account", "writable by group", "writable by
// others" or "writable by group and others"; for a symbolic link of root's,
// the same of the file it points to, as "points to a file owned by another
// account" and so on.
std::vector<UnsafeToolFile> unsafeToolFiles(const ToolFilePolicy& policy, const std::vector<std::string>& paths);

// The first of them, or nothing (for a job).
std::optional<UnsafeToolFile> firstUnsafeToolFile(const ToolFilePolicy& policy,
                                                  const std::vector<std::string>& paths);

// The check's line for such a file, `who` being the account the check runs
// as: "operator can change /srv/dos/c/SAVANTOR/BACKUP, so every job is
// refused: ...", or "/srv/dos/c/SAVANTOR/BACKUP is owned by another account,
// so every job of root's is refused: ...". For the setup file (`setupFile`)
// that root's rule refuses, why root may not run a tool that reads it, and
// the two ways out.
std::string unsafeToolFileCheckText(const UnsafeToolFile& file, const std::string& who, bool setupFile = false);

// The guard of the menu's jobs and --job's under the policy for `login` and
// `effectiveUid` (the process's own): none where the policy has no rule.
ToolFileGuard toolFileGuardFor(bool login, uid_t effectiveUid, std::string setupFile);

}  // namespace svmenu
