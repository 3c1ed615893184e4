/*
 * Resolves a name in a host directory in two steps: an lstat of the exact spelling, then, if that
 * settles nothing, a scan of the listing for names equal ignoring case. The caller's filter is
 * applied in both steps.
 */
#include "posix/directory_lookup.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include "posix/directory_handle.h"

namespace svmenu {

namespace {

// A '/' or ".." would let the lookup leave the directory, and an embedded NUL would cut the path
// short in the system calls.
bool usableComponent(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

}  // namespace

std::string entryPath(const std::string& directory, std::string_view name) {
  std::string path = directory;
  if (!path.empty() && path.back() != '/') path += '/';
  path += name;
  return path;
}

EntryLookup lookUpEntry(const std::string& directory, std::string_view name, const EntryFilter& counts,
                        UnreachableExactName unreachable) {
  if (!usableComponent(name)) return {LookupStatus::notFound, {}};
  const auto accepted = [&](const std::string& path) { return !counts || counts(path); };

  const std::string exactPath = entryPath(directory, name);
  struct stat info {};
  // lstat does not follow links, so a dangling one still counts as an entry.
  if (::lstat(exactPath.c_str(), &info) == 0) {
    if (accepted(exactPath)) return {LookupStatus::found, std::string(name)};
  } else if (errno != ENOENT && unreachable == UnreachableExactName::endsLookup) {
    // EACCES: the directory may not be searched; ENOTDIR, ENAMETOOLONG, ELOOP, ...: no such entry.
    return {errno == EACCES ? LookupStatus::accessDenied : LookupStatus::notFound, {}};
  }

  const DirectoryHandle handle(::opendir(directory.c_str()));
  if (!handle) return {errno == EACCES ? LookupStatus::accessDenied : LookupStatus::notFound, {}};
  std::vector<std::string> matches;
  while (const dirent* entry = ::readdir(handle.get())) {
    const std::string_view entryName = entry->d_name;
    // The exact name has had its turn.
    if (entryName == "." || entryName == ".." || entryName == name) continue;
    // Names are compared first, so the filter sees only entries that match.
    if (!equalIgnoringAsciiCase(entryName, name) || !accepted(entryPath(directory, entryName))) continue;
    matches.emplace_back(entryName);
  }
  if (matches.empty()) return {LookupStatus::notFound, {}};
  if (matches.size() == 1) return {LookupStatus::found, std::move(matches.front())};
  // readdir gives no fixed order; sorting makes the report repeatable. Looking up "TOOL" beside
  // "tool" and "Tool" lists "Tool", then "tool".
  std::sort(matches.begin(), matches.end());
  return {LookupStatus::ambiguous, {}, std::move(matches)};
}

}  // namespace svmenu
