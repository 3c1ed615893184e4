#include "dos/dos_names.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <memory>

namespace svmenu {

namespace {

char asciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

struct DirectoryCloser {
  void operator()(DIR* directory) const { ::closedir(directory); }
};
using DirectoryHandle = std::unique_ptr<DIR, DirectoryCloser>;

bool usableComponent(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

std::string entryPath(const std::string& directory, std::string_view name) {
  std::string path = directory;
  if (path.empty() || path.back() != '/') path += '/';
  path += name;
  return path;
}

}  // namespace

bool equalIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (asciiLower(a[i]) != asciiLower(b[i])) return false;
  }
  return true;
}

EntryLookup lookUpEntry(const std::string& directory, std::string_view name) {
  if (!usableComponent(name)) return {LookupStatus::notFound, {}};

  // The exact name first: any kind of entry, a dangling link included, is
  // the entry that name means.
  struct stat info {};
  if (::lstat(entryPath(directory, name).c_str(), &info) == 0) return {LookupStatus::found, std::string(name)};
  if (errno == EACCES) return {LookupStatus::accessDenied, {}};
  if (errno != ENOENT) return {LookupStatus::notFound, {}};  // ENOTDIR, ENAMETOOLONG, ELOOP, ...

  const DirectoryHandle handle(::opendir(directory.c_str()));
  if (!handle) return {errno == EACCES ? LookupStatus::accessDenied : LookupStatus::notFound, {}};
  std::string match;
  int matches = 0;
  while (const dirent* entry = ::readdir(handle.get())) {
    const std::string_view entryName = entry->d_name;
    if (entryName == "." || entryName == "..") continue;
    if (equalIgnoringAsciiCase(entryName, name)) {
      if (++matches > 1) return {LookupStatus::notFound, {}};
      match = entryName;
    }
  }
  if (matches == 0) return {LookupStatus::notFound, {}};
  return {LookupStatus::found, match};
}

}  // namespace svmenu
