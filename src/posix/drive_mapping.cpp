#include "posix/drive_mapping.h"

#include <sys/stat.h>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <vector>

#include "posix/directory_handle.h"
#include "posix/directory_lookup.h"

namespace svmenu {

namespace {

bool isSeparator(char c) { return c == '\\' || c == '/'; }

// The base is never empty: the root of drive C or ".".
std::string join(std::string base, const std::vector<std::string>& names) {
  for (const std::string& name : names) base = entryPath(base, name);
  return base;
}

// Whether the host path is a directory (links followed).
MapStatus directoryStatus(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return errno == EACCES ? MapStatus::accessDenied : MapStatus::notFound;
  return S_ISDIR(info.st_mode) ? MapStatus::found : MapStatus::notFound;
}

std::vector<std::string_view> splitComponents(std::string_view path) {
  std::vector<std::string_view> components;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= path.size(); ++i) {
    if (i == path.size() || isSeparator(path[i])) {
      components.push_back(path.substr(start, i - start));
      start = i + 1;
    }
  }
  return components;
}

// A DOS path on drive C taken apart: the host directory it starts from (the
// root of drive C or "."), and its components, a trailing separator dropped.
struct DosPathParts {
  std::string base;
  bool fromRoot = false;
  std::vector<std::string_view> components;
  bool trailingSeparator = false;
};

// Nothing for a path on another drive.
std::optional<DosPathParts> partsOf(const std::string& driveC, std::string_view dosPath) {
  std::string_view rest = dosPath;
  if (const auto colon = rest.find(':'); colon != std::string_view::npos) {
    if (colon != 1 || (rest[0] != 'C' && rest[0] != 'c')) return std::nullopt;
    rest.remove_prefix(2);
  }
  DosPathParts parts;
  parts.fromRoot = !rest.empty() && isSeparator(rest.front());
  parts.base = parts.fromRoot ? driveC : std::string(".");
  if (parts.fromRoot) rest.remove_prefix(1);
  if (!rest.empty()) {
    parts.components = splitComponents(rest);
    if (parts.components.back().empty()) {
      parts.components.pop_back();
      parts.trailingSeparator = true;
    }
  }
  return parts;
}

// Takes ".." from the names mapped so far; false at the root of drive C,
// which has no parent.
bool goUp(std::vector<std::string>& mapped, bool fromRoot) {
  if (!mapped.empty() && mapped.back() != "..") {
    mapped.pop_back();
  } else if (fromRoot) {
    return false;
  } else {
    mapped.emplace_back("..");
  }
  return true;
}

// How many entries of `directory` equal `name` ignoring case.
int entriesIgnoringCase(const std::string& directory, std::string_view name) {
  const DirectoryHandle handle(::opendir(directory.c_str()));
  if (!handle) return 0;
  int count = 0;
  while (const dirent* entry = ::readdir(handle.get())) {
    const std::string_view entryName = entry->d_name;
    if (entryName != "." && entryName != ".." && equalIgnoringAsciiCase(entryName, name)) ++count;
  }
  return count;
}

// Why `path` is not a directory that can be entered; empty when it is one.
std::string directoryReason(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::strerror(errno);
  if (!S_ISDIR(info.st_mode)) return std::strerror(ENOTDIR);
  if (::faccessat(AT_FDCWD, path.c_str(), X_OK, AT_EACCESS) != 0) return std::strerror(errno);
  return {};
}

}  // namespace

std::string anchoredDriveC(const std::string& driveC) {
  if (driveC.empty() || driveC.front() == '/') return driveC;
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(driveC, error);
  if (error) return driveC;
  return absolute.string();
}

MappedPath mapDosPath(const std::string& driveC, std::string_view dosPath) {
  const MappedPath nothing{MapStatus::notFound, {}};
  if (dosPath.empty() || dosPath.find('\0') != std::string_view::npos) return nothing;

  const std::optional<DosPathParts> parts = partsOf(driveC, dosPath);
  if (!parts) return nothing;
  const std::string& base = parts->base;

  // Only a directory may be named with a trailing separator, by "." or "..",
  // or by no component at all ("C:\", "C:").
  bool wantDirectory = true;

  std::vector<std::string> mapped;
  for (const std::string_view component : parts->components) {
    if (component.empty()) return nothing;
    // What has been reached so far must be a directory to go on from it.
    const std::string reached = join(base, mapped);
    if (const MapStatus status = directoryStatus(reached); status != MapStatus::found) return {status, {}};
    if (component == ".") {
      wantDirectory = true;
      continue;
    }
    if (component == "..") {
      wantDirectory = true;
      if (!goUp(mapped, parts->fromRoot)) return nothing;
      continue;
    }
    wantDirectory = false;
    EntryLookup entry = lookUpEntry(reached, component);
    if (entry.status == LookupStatus::accessDenied) return {MapStatus::accessDenied, {}};
    if (entry.status != LookupStatus::found) return nothing;
    mapped.push_back(std::move(entry.name));
  }

  std::string host = join(base, mapped);
  if (wantDirectory || parts->trailingSeparator) {
    if (const MapStatus status = directoryStatus(host); status != MapStatus::found) return {status, {}};
  }
  return {MapStatus::found, std::move(host)};
}

HostPathFault hostPathFault(const std::string& driveC, std::string_view dosPath) {
  const std::optional<DosPathParts> parts = partsOf(driveC, dosPath);
  if (!parts) return {{}, "drive " + std::string(dosPath.substr(0, dosPath.find(':') + 1)) + " is not mapped"};
  const std::string& base = parts->base;
  const std::vector<std::string_view>& components = parts->components;

  std::vector<std::string> mapped;
  // The path reached, then the components not reached yet as written.
  const auto withRest = [&](std::size_t from) {
    std::string host = join(base, mapped);
    for (std::size_t i = from; i < components.size(); ++i) host = entryPath(host, components[i]);
    return host;
  };
  for (std::size_t i = 0; i < components.size(); ++i) {
    const std::string reached = join(base, mapped);
    if (std::string why = directoryReason(reached); !why.empty()) return {withRest(i), why};
    const std::string_view component = components[i];
    if (component.empty()) return {withRest(i), "an empty name"};
    if (component == ".") continue;
    if (component == "..") {
      if (!goUp(mapped, parts->fromRoot)) return {withRest(i), "the root of drive C: has no parent"};
      continue;
    }
    const EntryLookup entry = lookUpEntry(reached, component);
    if (entry.status == LookupStatus::accessDenied) return {withRest(i), std::strerror(EACCES)};
    if (entry.status != LookupStatus::found) {
      if (entriesIgnoringCase(reached, component) > 1)
        return {withRest(i), "more than one entry is named so, ignoring case"};
      return {withRest(i), std::strerror(ENOENT)};
    }
    mapped.push_back(entry.name);
  }
  const std::string host = join(base, mapped);
  return {host, directoryReason(host)};
}

}  // namespace svmenu
