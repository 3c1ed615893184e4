#include "posix/login/tool_file_check.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "posix/command_interpreter.h"
#include "posix/directory_handle.h"
#include "posix/directory_lookup.h"
#include "posix/drive_mapping.h"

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

}  // namespace

std::vector<std::string> toolFilePaths(const std::string& driveCRoot, const std::string& toolDirectory,
                                       const std::string& interpreter, std::string_view setupFile) {
  std::vector<std::string> paths;
  const fs::path root = plain(driveCRoot);
  const fs::path tool = plain(toolDirectory);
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

bool accountCanChange(const std::string& path, uid_t uid) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return false;
  // Its owner may point a link elsewhere, or give itself the write
  // permission that the mode withholds now.
  if (info.st_uid == uid) return true;
  return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
}

std::vector<std::string> changeableToolFiles(const std::string& driveCRoot, const std::string& toolDirectory,
                                             const std::string& interpreter, uid_t uid, std::string_view setupFile) {
  std::vector<std::string> changeable;
  for (std::string& path : toolFilePaths(driveCRoot, toolDirectory, interpreter, setupFile)) {
    if (accountCanChange(path, uid)) changeable.push_back(std::move(path));
  }
  return changeable;
}

std::optional<std::string> changeableToolFile(const std::string& driveCRoot, const std::string& toolDirectory,
                                              const std::string& interpreter, uid_t uid, std::string_view setupFile) {
  for (const std::string& path : toolFilePaths(driveCRoot, toolDirectory, interpreter, setupFile)) {
    if (accountCanChange(path, uid)) return path;
  }
  return std::nullopt;
}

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

std::optional<ChangeableToolFile> toolFileOpenToOthers(const std::string& driveCRoot,
                                                       const std::string& toolDirectory,
                                                       const std::string& interpreter, std::string_view setupFile) {
  for (const std::string& path : toolFilePaths(driveCRoot, toolDirectory, interpreter, setupFile)) {
    if (auto why = openToOtherAccounts(path)) return ChangeableToolFile{path, std::move(*why)};
  }
  return std::nullopt;
}

ToolFileGuard toolFileGuardFor(bool login, uid_t uid, std::string setupFile) {
  // Whoever starts the menu outside a login may change its files anyway.
  if (uid != 0 && !login) return {};
  return [uid, setupFile = std::move(setupFile)](const MenuSettings& settings,
                                                 std::string_view dosPath) -> std::optional<ChangeableToolFile> {
    const MappedPath tool = mapDosPath(settings.driveC.value, dosPath);
    // changeDirectory has found it already; what cannot be mapped runs nothing.
    if (tool.status != MapStatus::found) return std::nullopt;
    const std::string interpreter = commandInterpreter(settings);
    if (uid == 0) return toolFileOpenToOthers(settings.driveC.value, tool.host, interpreter, setupFile);
    if (auto path = changeableToolFile(settings.driveC.value, tool.host, interpreter, uid, setupFile)) {
      return ChangeableToolFile{std::move(*path), {}};
    }
    return std::nullopt;
  };
}

}  // namespace svmenu
