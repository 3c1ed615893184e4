#include "posix/change_directory.h"

#include <unistd.h>

#include <cerrno>

#include "base/fatal_error.h"
#include "posix/drive_mapping.h"

namespace svmenu {

namespace {

[[noreturn]] void fail(ErrorMessage message) { throw FatalError(message, Place::changeDirectory); }

}  // namespace

void changeDirectory(const std::string& driveC, std::string_view dosPath) {
  const MappedPath mapped = mapDosPath(driveC, dosPath);
  if (mapped.status == MapStatus::accessDenied) fail(ErrorMessage::pathFileAccessError);
  if (mapped.status != MapStatus::found) fail(ErrorMessage::pathNotFound);
  if (::chdir(mapped.host.c_str()) != 0) {
    fail(errno == EACCES || errno == EPERM ? ErrorMessage::pathFileAccessError : ErrorMessage::pathNotFound);
  }
}

}  // namespace svmenu
