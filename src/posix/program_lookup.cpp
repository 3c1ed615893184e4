#include "posix/program_lookup.h"

#include <array>
#include <vector>

#include "posix/directory_lookup.h"
#include "posix/path_faults.h"

namespace svmenu {

namespace {

constexpr std::array<std::string_view, 4> suffixes = {"", ".COM", ".EXE", ".BAT"};

bool isRunnable(const std::string& path) { return !programFault(path); }

std::vector<std::string> directoriesToSearch(const std::optional<std::string>& searchPath,
                                             const std::string& currentDirectory) {
  std::vector<std::string> directories{currentDirectory};
  if (!searchPath) return directories;
  std::string_view rest = *searchPath;
  for (;;) {
    const auto colon = rest.find(':');
    const std::string_view component = rest.substr(0, colon);
    if (!component.empty()) directories.emplace_back(component);
    if (colon == std::string_view::npos) break;
    rest.remove_prefix(colon + 1);
  }
  return directories;
}

}  // namespace

ProgramSearch searchProgram(std::string_view word, const std::optional<std::string>& searchPath,
                            const std::string& currentDirectory) {
  ProgramSearch search;
  if (word.empty() || word.find_first_of("/\\:") != std::string_view::npos) return search;
  for (const auto& directory : directoriesToSearch(searchPath, currentDirectory)) {
    search.searched.push_back(directory);
    for (const auto suffix : suffixes) {
      const std::string name = std::string(word) + std::string(suffix);
      const EntryLookup entry = lookUpEntry(directory, name, isRunnable);
      if (entry.status == LookupStatus::found) {
        search.found = entryPath(directory, entry.name);
        return search;
      }
    }
  }
  return search;
}

std::optional<std::string> findProgram(std::string_view word, const std::optional<std::string>& searchPath,
                                       const std::string& currentDirectory) {
  return searchProgram(word, searchPath, currentDirectory).found;
}

}  // namespace svmenu
