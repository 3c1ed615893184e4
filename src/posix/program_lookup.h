#pragma once
// Finding the program a command word names, as DOS finds one: first in the
// current directory, then in each directory of PATH in turn. In each
// directory the word itself is tried, then the word followed by ".COM",
// ".EXE" and ".BAT", each as a DOS name (exact first, else the one entry
// equal ignoring case) among the regular files the user may execute.
// svcmd starts what it finds; svmenu --check looks the tool's commands up
// the same way.
//
// When no program is found, the same places are looked through again for a
// regular file of the name that the user may not execute: svcmd then says
// that access is denied rather than that there is no such command. A
// directory of the name is no such file.
//
// A word with '/', '\' or ':' names no program: only names are looked up,
// never paths. An empty PATH component means the current directory, which
// has been searched first already, so it adds nothing; an unset PATH leaves
// the current directory alone.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace svmenu {

// What a lookup found: a program to start, or only a regular file of the
// name that may not be run (the first, in the order programs are looked
// for), or nothing.
struct ProgramLookup {
  enum class Result { found, notRunnable, notFound };
  Result result = Result::notFound;
  std::string path;  // the program, or the file that may not be run; empty for notFound
};

// `searchPath` is the value of PATH.
ProgramLookup lookUpProgram(std::string_view word, const std::optional<std::string>& searchPath,
                            const std::string& currentDirectory = ".");

// The path to start, or nothing: lookUpProgram's program.
std::optional<std::string> findProgram(std::string_view word, const std::optional<std::string>& searchPath,
                                       const std::string& currentDirectory = ".");

// The same lookup, with the directories it looked in: the current
// directory first, then PATH's, up to the one it found the program in (all
// of them when it found none). What another account could put in any of
// them, the lookup could find instead.
struct ProgramSearch {
  std::optional<std::string> found;
  std::vector<std::string> searched;
};
ProgramSearch searchProgram(std::string_view word, const std::optional<std::string>& searchPath,
                            const std::string& currentDirectory = ".");

}  // namespace svmenu
