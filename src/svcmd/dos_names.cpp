/*
 * Resolves a name to the spelling an entry has on disk. The exact path is tried first with lstat;
 * only if that is missing or filtered out is the directory scanned. Both steps pass the joined
 * path to the caller's filter.
 */
#include "svcmd/dos_names.h"

#include <dirent.h>
#include <sys/stat.h>

#include <memory>

namespace svmenu::svcmd {

namespace {

char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

struct DirCloser {
  void operator()(DIR* dir) const { closedir(dir); }
};
using DirHandle = std::unique_ptr<DIR, DirCloser>;

bool exists(const std::string& path) {
  struct stat st {};
  // lstat does not follow links, so a dangling symlink still exists here.
  return lstat(path.c_str(), &st) == 0;
}

}  // namespace

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
  }
  return true;
}

std::string joinPath(const std::string& directory, std::string_view name) {
  std::string path = directory;
  if (!path.empty() && path.back() != '/') path += '/';
  path += name;
  return path;
}

std::optional<std::string> findEntry(const std::string& directory, std::string_view name,
                                     const EntryFilter& accept) {
  // Joined to "dir", an empty name would give "dir/", which lstat finds as the directory itself.
  if (name.empty()) return std::nullopt;
  const auto counts = [&](const std::string& path) { return !accept || accept(path); };

  const std::string exactPath = joinPath(directory, name);
  if (exists(exactPath) && counts(exactPath)) return std::string(name);

  DirHandle dir(opendir(directory.c_str()));
  if (!dir) return std::nullopt;
  std::optional<std::string> found;
  int matches = 0;
  while (const dirent* entry = readdir(dir.get())) {
    const std::string_view entryName = entry->d_name;
    // The exact spelling was already missing or rejected above.
    if (entryName == "." || entryName == ".." || entryName == name) continue;
    if (!equalsIgnoringCase(entryName, name)) continue;
    if (!counts(joinPath(directory, entryName))) continue;
    found = std::string(entryName);
    ++matches;
  }
  // With SAVANTOR and savantor on disk, Savantor reaches 2 and yields nothing.
  if (matches != 1) return std::nullopt;
  return found;
}

}  // namespace svmenu::svcmd
