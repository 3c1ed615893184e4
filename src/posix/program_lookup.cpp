/*
 * Turns a command word into a path by trying names directory by directory. The lookups share one
 * route: the word is checked, a search list is built from the current directory and PATH, and
 * firstCandidate walks it with a filter that decides which entries count. findProgram narrows
 * lookUpProgram's answer, while searchProgram walks once and also keeps the directories visited.
 */
#include "posix/program_lookup.h"

#include <sys/stat.h>

#include <array>
#include <vector>

#include "posix/directory_lookup.h"
#include "posix/path_faults.h"

namespace svmenu {

namespace {

constexpr std::array<std::string_view, 4> suffixes = {"", ".COM", ".EXE", ".BAT"};

bool isRegularFile(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool isRunnable(const std::string& path) { return !programFault(path); }

bool namesAProgram(std::string_view word) {
  return !word.empty() && word.find_first_of("/\\:") == std::string_view::npos;
}

// With PATH "/bin::/usr/bin" and current directory "." the list is ".", "/bin", "/usr/bin".
// Repeats are kept, so a directory named twice can be searched twice.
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

// The first entry `counts` accepts, in the order programs are looked for,
// with the directories looked in up to the one it is in.
ProgramSearch firstCandidate(std::string_view word, const std::vector<std::string>& directories,
                             const EntryFilter& counts) {
  ProgramSearch search;
  for (const auto& directory : directories) {
    search.searched.push_back(directory);
    // The suffixes run out in one directory before the next is tried, so a .BAT in an earlier
    // directory wins over the bare word in a later one.
    for (const auto suffix : suffixes) {
      const std::string name = std::string(word) + std::string(suffix);
      const EntryLookup entry = lookUpEntry(directory, name, counts);
      if (entry.status == LookupStatus::found) {
        // The entry's own spelling goes into the path, as it can differ in case from the name
        // built here.
        search.found = entryPath(directory, entry.name);
        return search;
      }
    }
  }
  return search;
}

}  // namespace

ProgramSearch searchProgram(std::string_view word, const std::optional<std::string>& searchPath,
                            const std::string& currentDirectory) {
  if (!namesAProgram(word)) return {};
  return firstCandidate(word, directoriesToSearch(searchPath, currentDirectory), isRunnable);
}

ProgramLookup lookUpProgram(std::string_view word, const std::optional<std::string>& searchPath,
                            const std::string& currentDirectory) {
  using Result = ProgramLookup::Result;
  if (!namesAProgram(word)) return {};
  const std::vector<std::string> directories = directoriesToSearch(searchPath, currentDirectory);
  if (auto program = firstCandidate(word, directories, isRunnable).found) return {Result::found, std::move(*program)};
  // Runs after the first pass has failed everywhere, so a file that may not be run cannot hide a
  // program in a later directory.
  if (auto file = firstCandidate(word, directories, isRegularFile).found) return {Result::notRunnable, std::move(*file)};
  return {};
}

std::optional<std::string> findProgram(std::string_view word, const std::optional<std::string>& searchPath,
                                       const std::string& currentDirectory) {
  ProgramLookup lookup = lookUpProgram(word, searchPath, currentDirectory);
  // notRunnable carries a path too, so a filled path alone does not mean a program.
  if (lookup.result != ProgramLookup::Result::found) return std::nullopt;
  return std::move(lookup.path);
}

}  // namespace svmenu
