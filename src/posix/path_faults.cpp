/*
 * Looks at a path with stat first and asks for the execute right last, so the fault tells absence
 * from a wrong type and from a missing right. The errno of the failed call travels in the fault,
 * and hostWords turns it into text.
 */
#include "posix/path_faults.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace svmenu {

std::string hostWords(const PathFault& fault) {
  // This kind carries error 0, for which strerror has no fault to tell.
  if (fault.kind == PathFaultKind::notAFile) return "not a file";
  return std::strerror(fault.error);
}

std::optional<PathFault> directoryFault(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    const int error = errno;
    if (error == ENOENT) return PathFault{PathFaultKind::missing, error};
    if (error == ENOTDIR) return PathFault{PathFaultKind::notADirectory, error};
    return PathFault{PathFaultKind::cannotLookAt, error};
  }
  // stat succeeded and left no errno, so ENOTDIR is supplied for hostWords.
  if (!S_ISDIR(info.st_mode)) return PathFault{PathFaultKind::notADirectory, ENOTDIR};
  if (::faccessat(AT_FDCWD, path.c_str(), X_OK, AT_EACCESS) != 0) return PathFault{PathFaultKind::mayNotEnter, errno};
  return std::nullopt;
}

std::optional<PathFault> programFault(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    const int error = errno;
    if (error == ENOENT || error == ENOTDIR) return PathFault{PathFaultKind::missing, error};
    return PathFault{PathFaultKind::cannotLookAt, error};
  }
  // Checked before the right, since a directory's execute bit means search.
  if (!S_ISREG(info.st_mode)) return PathFault{PathFaultKind::notAFile, 0};
  if (::faccessat(AT_FDCWD, path.c_str(), X_OK, AT_EACCESS) != 0) return PathFault{PathFaultKind::mayNotRun, errno};
  return std::nullopt;
}

}  // namespace svmenu
