/*
 * Maps a DOS path to a host directory and makes it current with chdir; a failure of either step
 * becomes a FatalError through one shared lambda.
 */
#include "posix/change_directory.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "base/fatal_error.h"
#include "posix/drive_mapping.h"

namespace svmenu {

std::string changeDirectory(const Setting& driveC, std::string_view dosPath) {
  const auto fail = [&](ErrorMessage message, const std::string& host, const std::string& reason) {
    throw FatalError(message, Place::changeDirectory,
                     std::string(dosPath) + " is " + host + " (" + driveCSource(driveC) + "): " + reason);
  };
  const MappedPath mapped = mapDosPath(driveC.value, dosPath, PathEnd::directory);
  if (mapped.status != MapStatus::found) {
    fail(mapped.status == MapStatus::accessDenied ? ErrorMessage::pathFileAccessError : ErrorMessage::pathNotFound,
         mapped.host, mapped.reason);
  }
  // A directory that exists but may not be entered still maps as found, so the refusal shows up
  // only here, as EACCES.
  if (::chdir(mapped.host.c_str()) != 0) {
    // Saved first, since building the message may change errno.
    const int error = errno;
    fail(error == EACCES || error == EPERM ? ErrorMessage::pathFileAccessError : ErrorMessage::pathNotFound,
         mapped.host, std::strerror(error));
  }
  return mapped.host;
}

}  // namespace svmenu
