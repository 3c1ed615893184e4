#pragma once
// Two questions that the menu asks of a host path wherever it needs one,
// each answered here once: can a directory be entered (drive C, the tool
// directory), and can a file be run (the interpreter, a tool's program)?
// Both are asked with this process's effective rights (faccessat with
// AT_EACCESS), links followed. The answer is a typed fault, so that each
// caller words it for its reader (a settings file's line, a check's line, a
// fatal error's host detail) without reading another's text.
#include <optional>
#include <string>

namespace svmenu {

enum class PathFaultKind {
  missing,        // no such entry (ENOENT, or ENOTDIR of a file on the way for a program)
  notADirectory,  // there, but no directory (or a file on the way)
  notAFile,       // there, but no regular file
  cannotLookAt,   // stat(2) failed otherwise (EACCES on the way, ELOOP, ...)
  mayNotEnter,    // a directory that this process may not search
  mayNotRun,      // a file that this process may not execute
};

struct PathFault {
  PathFaultKind kind;
  int error = 0;  // the errno behind it (0 for notAFile)
  bool operator==(const PathFault&) const = default;
};

// The fault in the host's words: strerror's text, "not a file" for notAFile.
std::string hostWords(const PathFault& fault);

// Why `path` is no directory that can be entered; nothing when it is one.
std::optional<PathFault> directoryFault(const std::string& path);

// Why `path` is no regular file that can be run; nothing when it is one.
std::optional<PathFault> programFault(const std::string& path);

}  // namespace svmenu
