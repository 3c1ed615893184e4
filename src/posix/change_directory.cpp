#include "posix/change_directory.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>

#include "base/fatal_error.h"
#include "posix/drive_mapping.h"

namespace svmenu {

namespace {

// Where drive C came from, when it is known.
void changeTo(const std::string& driveC, const std::optional<std::string>& source, std::string_view dosPath) {
  const auto fail = [&](ErrorMessage message, std::string host, const std::string& reason) {
    std::string detail = std::string(dosPath) + " is " + host;
    if (source) detail += " (" + *source + ")";
    detail += ": " + reason;
    throw FatalError(message, Place::changeDirectory, std::move(detail));
  };
  const MappedPath mapped = mapDosPath(driveC, dosPath);
  if (mapped.status != MapStatus::found) {
    HostPathFault fault = hostPathFault(driveC, dosPath);
    if (fault.reason.empty()) fault.reason = std::strerror(mapped.status == MapStatus::accessDenied ? EACCES : ENOENT);
    fail(mapped.status == MapStatus::accessDenied ? ErrorMessage::pathFileAccessError : ErrorMessage::pathNotFound,
         std::move(fault.host), fault.reason);
  }
  if (::chdir(mapped.host.c_str()) != 0) {
    const int error = errno;
    fail(error == EACCES || error == EPERM ? ErrorMessage::pathFileAccessError : ErrorMessage::pathNotFound,
         mapped.host, std::strerror(error));
  }
}

}  // namespace

void changeDirectory(const Setting& driveC, std::string_view dosPath) {
  changeTo(driveC.value, driveCSource(driveC), dosPath);
}

void changeDirectory(const std::string& driveC, std::string_view dosPath) {
  changeTo(driveC, std::nullopt, dosPath);
}

}  // namespace svmenu
