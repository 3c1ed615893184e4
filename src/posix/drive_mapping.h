#pragma once
// Drive C on a POSIX host: a host directory, as the settings give it
// (menu_settings.h). No other drive is mapped.
//
// A DOS path is mapped to a host path one component at a time (see
// dos_names.h for how a component is matched). The rules where DOS paths and
// host paths meet:
//  - "C:" or "c:" names drive C; a path without a drive is on the current
//    drive, which is always C here. Any other drive, or anything else before a
//    ':', names nothing.
//  - '\' separates components; '/' does too, as it does for DOS's own file
//    services.
//  - A path that starts with a separator is taken from the root of drive C.
//    A path that does not ("C:TOOLS\X", "X\Y") is taken from the current
//    directory: a POSIX host has one, and it stands for drive C's. "C:"
//    alone is the current directory.
//  - "." is the directory reached so far; ".." goes back one component, on
//    the DOS path itself, so a link never leads it elsewhere. ".." at the
//    root of drive C names nothing (DOS has no parent there).
//  - Every component that is followed by another, "." and ".." included,
//    must be a directory. A trailing separator ("C:\SAVANTOR\") asks for a
//    directory; "C:\" is the root itself.
//  - An empty component ("C:\A\\B"), an empty path or a NUL names nothing.
#include <string>
#include <string_view>
#include <vector>

#include "dos/dos_names.h"

namespace svmenu {

// A relative drive C directory made absolute against the current directory;
// any other as it is. Asked once at the start, before anything changes the
// current directory, so that drive C stays where the user meant it after the
// tool directory has been made current (and the commands see the same).
std::string anchoredDriveC(const std::string& driveC);

enum class MapStatus {
  found,         // host holds the host path
  notFound,      // a component is missing, ambiguous or not a directory, or the drive is not mapped
  accessDenied,  // a directory on the way may not be searched or read
};

// What the path must name at its end. Whatever is asked, every component
// that is followed by another must be a directory, and so must a path that
// ends in a separator, ".", ".." or the drive itself.
enum class PathEnd {
  anyEntry,   // a file or a directory (the interpreter, say)
  directory,  // a directory (one to change into)
};

// A DOS path on the host, from one walk of its components: the host path,
// or why there is none and how far the walk came.
struct MappedPath {
  MapStatus status;
  // Found: the host path. Otherwise where the DOS path leads on the host,
  // for a report: the host path as far as its components were found, the
  // rest as written ("/srv/dos/c/SAVANTOR" when SAVANTOR is not there);
  // empty for a drive that is not mapped.
  std::string host;
  // Why it ends there, in the host's words: strerror's text ("No such file
  // or directory", "Not a directory", "Permission denied"), or that two
  // entries match a name ignoring case, or that the drive is not mapped.
  // Empty when found.
  std::string reason;
  // For a name that more than one entry matches ignoring case: the host
  // paths of those entries, so that a report can say which to rename.
  std::vector<std::string> sameNames;
};

// The host path of a DOS path, with drive C at the host directory `driveC`.
// Each directory on the way is read at most once.
MappedPath mapDosPath(const std::string& driveC, std::string_view dosPath, PathEnd end = PathEnd::anyEntry);

}  // namespace svmenu
