#include "posix/login/tool_file_check.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <vector>

#include "posix/directory_handle.h"
#include "posix/directory_lookup.h"
#include "posix/program_lookup.h"

namespace svmenu {

namespace {

namespace fs = std::filesystem;

// The path without a trailing '/' (but "/" itself), and lexically normal.
fs::path plain(const std::string& path) {
  fs::path normal = fs::path(path).lexically_normal();
  if (!normal.has_filename() && normal.has_relative_path()) normal = normal.parent_path();
  return normal;
}

// Every entry of the directory but "." and ".."; nothing when it cannot be
// read (then the job cannot run from it either).
std::vector<std::string> entriesOf(const std::string& directory) {
  std::vector<std::string> names;
  const DirectoryHandle listing(::opendir(directory.c_str()));
  if (!listing) return names;
  while (const dirent* entry = ::readdir(listing.get())) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// A sticky directory of root's (/tmp, 1777): however writable, only an
// entry's owner may rename or remove the entry, so it makes no entry below
// it changeable; each is judged by its own owner and mode.
bool isRootsStickyDirectory(const struct stat& info) {
  return S_ISDIR(info.st_mode) && (info.st_mode & S_ISVTX) != 0 && info.st_uid == 0;
}

// What lets another account than root change a file with this status, as
// openToOtherAccounts names it. A symbolic link's own mode means nothing.
std::optional<std::string> whyOpen(const struct stat& info) {
  if (info.st_uid != 0) return "owned by another account";
  if (S_ISLNK(info.st_mode) || isRootsStickyDirectory(info)) return std::nullopt;
  const bool group = (info.st_mode & S_IWGRP) != 0;
  const bool others = (info.st_mode & S_IWOTH) != 0;
  if (group && others) return "writable by group and others";
  if (group) return "writable by group";
  if (others) return "writable by others";
  return std::nullopt;
}


// What lets another account change the file at `path` that root would run.
std::optional<std::string> openToOtherAccounts(const std::string& path) {
  struct stat link {};
  if (::lstat(path.c_str(), &link) != 0) return std::nullopt;
  if (const auto why = whyOpen(link)) return why;
  if (!S_ISLNK(link.st_mode)) return std::nullopt;
  // What root runs through the link is the file it points to. One that is
  // not there runs nothing.
  struct stat target {};
  if (::stat(path.c_str(), &target) != 0) return std::nullopt;
  if (const auto why = whyOpen(target)) return "points to a file " + *why;
  return std::nullopt;
}

// The one rule of each policy, for one path: why it is not safe, if it is not.
std::optional<UnsafeToolFile> unsafeToolFile(const ToolFilePolicy& policy, const std::string& path) {
  switch (policy.rule) {
    case ToolFilePolicy::Rule::none: return std::nullopt;
    case ToolFilePolicy::Rule::accountsOwn:
      if (accountChangeOf(path, policy.uid)) return UnsafeToolFile{UnsafeToolFile::Changer::thisAccount, path};
      return std::nullopt;
    case ToolFilePolicy::Rule::roots: break;
  }
  if (auto why = openToOtherAccounts(path)) return UnsafeToolFile{UnsafeToolFile::Changer::anotherAccount, path, *why};
  return std::nullopt;
}

}  // namespace

std::optional<AccountChange> accountChangeOf(const std::string& path, uid_t uid) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return std::nullopt;
  // Its owner may point a link elsewhere, or give itself the write
  // permission that the mode withholds now.
  if (info.st_uid == uid) return AccountChange::owns;
  if (isRootsStickyDirectory(info)) return std::nullopt;
  if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0) return AccountChange::mayWrite;
  return std::nullopt;
}

std::vector<std::string> toolFilePaths(const ToolFilePolicy& policy, const std::string& toolHostPath,
                                       const std::string& interpreter, std::string_view setupFile,
                                       const std::vector<std::string>& lookedUp) {
  std::vector<std::string> paths;
  std::set<std::string> seen;
  // The path and every directory above it up to the root, each once; then,
  // where a link lies on the way, what it leads to and every directory
  // above that.
  const auto upToTheRoot = [&](fs::path directory) {
    for (;; directory = directory.parent_path()) {
      if (seen.insert(directory.string()).second) paths.push_back(directory.string());
      if (directory == directory.parent_path() || directory.empty()) break;
    }
  };
  const auto walk = [&](const std::string& path) {
    std::error_code error;
    const fs::path absolute = fs::absolute(path, error);
    const fs::path named = plain(error ? path : absolute.string());
    upToTheRoot(named);
    const fs::path reached = fs::canonical(named, error);
    if (!error && reached != named) upToTheRoot(reached);
  };
  const std::string tool = plain(toolHostPath).string();
  walk(tool);
  // The account's own rule leaves out the file that the setup copy writes,
  // which the operators must be able to write; root's does not, since the
  // tool reads it while it runs.
  const bool everyEntry = policy.rule == ToolFilePolicy::Rule::roots;
  const EntryLookup setup = lookUpEntry(tool, setupFile, {}, UnreachableExactName::isPassedOver);
  for (const std::string& name : entriesOf(tool)) {
    if (!everyEntry && setup.status == LookupStatus::found && name == setup.name) continue;
    walk(entryPath(tool, name));
  }
  for (const std::string& path : lookedUp) walk(path);
  // An empty interpreter runs nothing: its start fails, and that is the
  // report the menu gives.
  if (!interpreter.empty()) walk(interpreter);
  return paths;
}

std::vector<std::string> lookedUpPaths(const std::vector<std::string_view>& commands,
                                       const std::optional<std::string>& searchPath, const std::string& toolHostPath) {
  std::vector<std::string> paths;
  for (const std::string_view command : commands) {
    ProgramSearch search = searchProgram(command, searchPath, toolHostPath);
    for (std::string& directory : search.searched) paths.push_back(std::move(directory));
    if (search.found) paths.push_back(std::move(*search.found));
  }
  return paths;
}

ToolFilePolicy toolFilePolicyFor(bool login, uid_t effectiveUid) {
  if (effectiveUid == 0) return {ToolFilePolicy::Rule::roots, 0};
  if (login) return {ToolFilePolicy::Rule::accountsOwn, effectiveUid};
  return {};
}

std::vector<UnsafeToolFile> unsafeToolFiles(const ToolFilePolicy& policy, const std::vector<std::string>& paths) {
  std::vector<UnsafeToolFile> unsafe;
  for (const std::string& path : paths) {
    if (auto file = unsafeToolFile(policy, path)) unsafe.push_back(std::move(*file));
  }
  return unsafe;
}

std::optional<UnsafeToolFile> firstUnsafeToolFile(const ToolFilePolicy& policy,
                                                  const std::vector<std::string>& paths) {
  for (const std::string& path : paths) {
    if (auto file = unsafeToolFile(policy, path)) return file;
  }
  return std::nullopt;
}

std::string unsafeToolFileCheckText(const UnsafeToolFile& file, const std::string& who, bool setupFile) {
  const std::string change = "make it root's and not writable by group or others";
  if (file.changer == UnsafeToolFile::Changer::thisAccount)
    return who + " can change " + file.path + ", so every job is refused: " + change;
  if (setupFile)
    return file.path + " is " + file.why +
           ", so every job of root's is refused: the tool reads its setup file while it runs, and the operators' "
           "setup copies write it; run the scheduled jobs as an operator's account (User= in the timer's service), "
           "or give root's jobs a drive C that only root can change";
  return file.path + " is " + file.why + ", so every job of root's is refused: " + change;
}

ToolFileGuard toolFileGuardFor(bool login, uid_t effectiveUid, std::string setupFile) {
  const ToolFilePolicy policy = toolFilePolicyFor(login, effectiveUid);
  if (policy.rule == ToolFilePolicy::Rule::none) return {};
  return [policy, setupFile = std::move(setupFile)](const JobFiles& job) -> std::optional<UnsafeToolFile> {
    const std::optional<FileIdentity> before = identityOf(job.toolHostPath);
    const std::vector<std::string> paths =
        toolFilePaths(policy, job.toolHostPath, job.interpreter, setupFile,
                      lookedUpPaths({job.toolCommand}, searchPathOf(job.settings), job.toolHostPath));
    if (auto unsafe = firstUnsafeToolFile(policy, paths)) return unsafe;
    // What was checked by name must be the directory the job holds, before
    // the walk and after it: one swapped in under the name while the job
    // started, or while it waited for the lock, is not what was checked.
    if (!job.held || before != job.held || identityOf(job.toolHostPath) != job.held) {
      const auto changer = policy.rule == ToolFilePolicy::Rule::roots ? UnsafeToolFile::Changer::anotherAccount
                                                                      : UnsafeToolFile::Changer::thisAccount;
      return UnsafeToolFile{changer, job.toolHostPath, "replaced by another directory after the job changed into it"};
    }
    return std::nullopt;
  };
}

}  // namespace svmenu
