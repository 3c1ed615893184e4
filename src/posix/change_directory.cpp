#include "posix/change_directory.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "base/fatal_error.h"
#include "posix/drive_mapping.h"

namespace svmenu {

void changeDirectory(const Setting& driveC, std::string_view dosPath) {
  const auto fail = [&](ErrorMessage message, const std::string& host, const std::string& reason) {
    throw FatalError(message, Place::changeDirectory,
                     std::string(dosPath) + " is " + host + " (" + driveCSource(driveC) + "): " + reason);
  };
  const MappedPath mapped = mapDosPath(driveC.value, dosPath);
  if (mapped.status != MapStatus::found) {
    HostPathFault fault = hostPathFault(driveC.value, dosPath);
    if (fault.reason.empty()) fault.reason = std::strerror(mapped.status == MapStatus::accessDenied ? EACCES : ENOENT);
    fail(mapped.status == MapStatus::accessDenied ? ErrorMessage::pathFileAccessError : ErrorMessage::pathNotFound,
         fault.host, fault.reason);
  }
  if (::chdir(mapped.host.c_str()) != 0) {
    const int error = errno;
    fail(error == EACCES || error == EPERM ? ErrorMessage::pathFileAccessError : ErrorMessage::pathNotFound,
         mapped.host, std::strerror(error));
  }
}

}  // namespace svmenu
