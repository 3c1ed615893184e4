#include "posix/program_lookup.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <vector>

#include "posix/directory_lookup.h"

namespace svmenu {

namespace {

constexpr std::array<std::string_view, 4> suffixes = {"", ".COM", ".EXE", ".BAT"};

bool isRegularFile(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool isRunnable(const std::string& path) {
  return isRegularFile(path) && faccessat(AT_FDCWD, path.c_str(), X_OK, AT_EACCESS) == 0;
}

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

// The first entry `counts` accepts, in the order programs are looked for.
std::optional<std::string> firstCandidate(std::string_view word, const std::vector<std::string>& directories,
                                          const EntryFilter& counts) {
  for (const auto& directory : directories) {
    for (const auto suffix : suffixes) {
      const std::string name = std::string(word) + std::string(suffix);
      const EntryLookup entry = lookUpEntry(directory, name, counts);
      if (entry.status == LookupStatus::found) return entryPath(directory, entry.name);
    }
  }
  return std::nullopt;
}

}  // namespace

ProgramLookup lookUpProgram(std::string_view word, const std::optional<std::string>& searchPath,
                            const std::string& currentDirectory) {
  using Result = ProgramLookup::Result;
  if (word.empty() || word.find_first_of("/\\:") != std::string_view::npos) return {};
  const std::vector<std::string> directories = directoriesToSearch(searchPath, currentDirectory);
  if (auto program = firstCandidate(word, directories, isRunnable)) return {Result::found, std::move(*program)};
  if (auto file = firstCandidate(word, directories, isRegularFile)) return {Result::notRunnable, std::move(*file)};
  return {};
}

std::optional<std::string> findProgram(std::string_view word, const std::optional<std::string>& searchPath,
                                       const std::string& currentDirectory) {
  ProgramLookup lookup = lookUpProgram(word, searchPath, currentDirectory);
  if (lookup.result != ProgramLookup::Result::found) return std::nullopt;
  return std::move(lookup.path);
}

}  // namespace svmenu
