#include "posix/login/tool_file_check.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "posix/directory_handle.h"
#include "posix/directory_lookup.h"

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

// What lets another account than root change a file with this status, as
// openToOtherAccounts names it. A symbolic link's own mode means nothing.
std::optional<std::string> whyOpen(const struct stat& info) {
  if (info.st_uid != 0) return "owned by another account";
  if (S_ISLNK(info.st_mode)) return std::nullopt;
  const bool group = (info.st_mode & S_IWGRP) != 0;
  const bool others = (info.st_mode & S_IWOTH) != 0;
  if (group && others) return "writable by group and others";
  if (group) return "writable by group";
  if (others) return "writable by others";
  return std::nullopt;
}

// Whether the account of effective uid `uid` can change the file at `path`.
// `uid` is the process's own effective uid: faccessat asks with its rights.
bool accountCanChange(const std::string& path, uid_t uid) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return false;
  // Its owner may point a link elsewhere, or give itself the write
  // permission that the mode withholds now.
  if (info.st_uid == uid) return true;
  return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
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

}  // namespace

std::vector<std::string> toolFilePaths(const std::string& driveCRoot, const std::string& toolHostPath,
                                       const std::string& interpreter, std::string_view setupFile) {
  std::vector<std::string> paths;
  const fs::path root = plain(driveCRoot);
  const fs::path tool = plain(toolHostPath);
  for (fs::path directory = tool;; directory = directory.parent_path()) {
    paths.push_back(directory.string());
    // Drive C's own directory is the last; a tool directory outside it (which
    // the mapping never gives) is looked at up to the root.
    if (directory == root || directory == directory.parent_path() || directory.empty()) break;
  }
  const EntryLookup setup = lookUpEntry(tool.string(), setupFile, {}, UnreachableExactName::isPassedOver);
  for (const std::string& name : entriesOf(tool.string())) {
    if (setup.status == LookupStatus::found && name == setup.name) continue;
    paths.push_back(entryPath(tool.string(), name));
  }
  // An empty interpreter runs nothing: its start fails, and that is the
  // report the menu gives.
  if (interpreter.empty()) return paths;
  std::error_code error;
  const fs::path absolute = fs::absolute(interpreter, error);
  const fs::path program = plain(error ? interpreter : absolute.string());
  paths.push_back(program.string());
  paths.push_back(program.parent_path().string());
  return paths;
}

ToolFilePolicy toolFilePolicyFor(bool login, uid_t effectiveUid) {
  if (effectiveUid == 0) return {ToolFilePolicy::Rule::roots, 0};
  if (login) return {ToolFilePolicy::Rule::accountsOwn, effectiveUid};
  return {};
}

std::optional<UnsafeToolFile> unsafeToolFile(const ToolFilePolicy& policy, const std::string& path) {
  switch (policy.rule) {
    case ToolFilePolicy::Rule::none: return std::nullopt;
    case ToolFilePolicy::Rule::accountsOwn:
      if (accountCanChange(path, policy.uid)) return UnsafeToolFile{UnsafeToolFile::Changer::thisAccount, path};
      return std::nullopt;
    case ToolFilePolicy::Rule::roots: break;
  }
  if (auto why = openToOtherAccounts(path)) return UnsafeToolFile{UnsafeToolFile::Changer::anotherAccount, path, *why};
  return std::nullopt;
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

std::string unsafeToolFileCheckText(const UnsafeToolFile& file, const std::string& who) {
  const std::string change = "make it root's and not writable by group or others";
  if (file.changer == UnsafeToolFile::Changer::thisAccount)
    return who + " can change " + file.path + ", so every job is refused: " + change;
  return file.path + " is " + file.why + ", so every job of root's is refused: " + change;
}

ToolFileGuard toolFileGuardFor(bool login, uid_t effectiveUid, std::string setupFile) {
  const ToolFilePolicy policy = toolFilePolicyFor(login, effectiveUid);
  if (policy.rule == ToolFilePolicy::Rule::none) return {};
  return [policy, setupFile = std::move(setupFile)](const JobFiles& job) {
    return firstUnsafeToolFile(policy,
                               toolFilePaths(job.settings.driveC.value, job.toolHostPath, job.interpreter, setupFile));
  };
}

}  // namespace svmenu
