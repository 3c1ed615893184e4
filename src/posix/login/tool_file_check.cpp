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

}  // namespace

bool accountCanChange(const std::string& path, uid_t uid) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return false;
  // Its owner may point a link elsewhere, or give itself the write
  // permission that the mode withholds now.
  if (info.st_uid == uid) return true;
  return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
}

std::vector<std::string> toolFilesJobsRun(const std::string& driveCRoot, const std::string& toolDirectory,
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
  const fs::path program = plain(fs::absolute(interpreter).string());
  paths.push_back(program.string());
  paths.push_back(program.parent_path().string());
  return paths;
}

std::vector<std::string> changeableToolFiles(const std::string& driveCRoot, const std::string& toolDirectory,
                                             const std::string& interpreter, uid_t uid, std::string_view setupFile) {
  std::vector<std::string> changeable;
  for (std::string& path : toolFilesJobsRun(driveCRoot, toolDirectory, interpreter, setupFile)) {
    if (accountCanChange(path, uid)) changeable.push_back(std::move(path));
  }
  return changeable;
}

std::optional<std::string> changeableToolFile(const std::string& driveCRoot, const std::string& toolDirectory,
                                              const std::string& interpreter, uid_t uid, std::string_view setupFile) {
  for (const std::string& path : toolFilesJobsRun(driveCRoot, toolDirectory, interpreter, setupFile)) {
    if (accountCanChange(path, uid)) return path;
  }
  return std::nullopt;
}

ToolFileGuard loginToolFileGuard(std::string setupFile) {
  return [setupFile = std::move(setupFile)](const MenuSettings& settings,
                                            std::string_view dosPath) -> std::optional<std::string> {
    const uid_t account = ::geteuid();
    if (account == 0) return std::nullopt;
    const MappedPath tool = mapDosPath(settings.driveC.value, dosPath);
    // changeDirectory has found it already; what cannot be mapped runs nothing.
    if (tool.status != MapStatus::found) return std::nullopt;
    return changeableToolFile(settings.driveC.value, tool.host, commandInterpreter(settings), account, setupFile);
  };
}

}  // namespace svmenu
