/*
 * Checks the source and then the target by looking up each name in the directory and asking the
 * system about the entry found. A target fault is reported only when the source passes. The source
 * is judged through links, the target as the entry itself.
 */
#include "posix/setup_copy_finding.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "posix/directory_lookup.h"

namespace svmenu {

namespace {

using Kind = SetupCopyFinding::Kind;

constexpr const char* notRegular = "Not a regular file";

EntryLookup lookUp(const std::string& directory, std::string_view name) {
  return lookUpEntry(directory, name, {}, UnreachableExactName::isPassedOver);
}

std::optional<SetupCopyFinding> sourceFault(const std::string& directory, std::string_view source) {
  const EntryLookup entry = lookUp(directory, source);
  if (entry.status == LookupStatus::accessDenied) return SetupCopyFinding{Kind::sourceUnreadable, std::strerror(EACCES)};
  if (entry.status != LookupStatus::found) return SetupCopyFinding{Kind::sourceMissing, {}};
  // The path uses the name as found, which may differ in case: INCR.SV can be incr.sv on disk.
  const std::string path = entryPath(directory, entry.name);
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    if (errno == ENOENT) return SetupCopyFinding{Kind::sourceMissing, {}};  // a dangling link
    return SetupCopyFinding{Kind::sourceUnreadable, std::strerror(errno)};
  }
  // Tested before the general case so that a directory gets its own reason rather than notRegular.
  if (S_ISDIR(info.st_mode)) return SetupCopyFinding{Kind::sourceUnreadable, std::strerror(EISDIR)};
  if (!S_ISREG(info.st_mode)) return SetupCopyFinding{Kind::sourceUnreadable, notRegular};
  // AT_EACCESS tests the effective ids, which an open would use; the default is the real ones.
  if (::faccessat(AT_FDCWD, path.c_str(), R_OK, AT_EACCESS) != 0)
    return SetupCopyFinding{Kind::sourceUnreadable, std::strerror(errno)};
  return std::nullopt;
}

std::optional<SetupCopyFinding> targetFault(const std::string& directory, std::string_view target) {
  const EntryLookup entry = lookUp(directory, target);
  if (entry.status == LookupStatus::found) {
    const std::string path = entryPath(directory, entry.name);
    struct stat info {};
    // lstat sees the link itself, so a link to a writable file ends at notRegular below; stat
    // would let it pass.
    if (::lstat(path.c_str(), &info) != 0) return SetupCopyFinding{Kind::targetUnwritable, std::strerror(errno)};
    if (S_ISDIR(info.st_mode)) return SetupCopyFinding{Kind::targetUnwritable, std::strerror(EISDIR)};
    if (!S_ISREG(info.st_mode)) return SetupCopyFinding{Kind::targetUnwritable, notRegular};
    if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0)
      return SetupCopyFinding{Kind::targetUnwritable, std::strerror(errno)};
    return std::nullopt;
  }
  // Every status but found comes here. A new entry needs both write and search rights on the
  // directory, so mode 0555 gives EACCES to an ordinary account.
  if (::faccessat(AT_FDCWD, directory.c_str(), W_OK | X_OK, AT_EACCESS) != 0)
    return SetupCopyFinding{Kind::targetCannotBeMade, std::strerror(errno)};
  return std::nullopt;
}

}  // namespace

std::optional<SetupCopyFinding> findSetupCopyFault(const std::string& directory, std::string_view source,
                                                   std::string_view target) {
  if (auto fault = sourceFault(directory, source)) return fault;
  return targetFault(directory, target);
}

}  // namespace svmenu
