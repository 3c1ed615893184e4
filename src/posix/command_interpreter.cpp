#include "posix/command_interpreter.h"

#include <unistd.h>

#include <cerrno>
#include <vector>

#include "base/fatal_error.h"
#include "posix/drive_mapping.h"
#include "posix/environment.h"

namespace svmenu {

namespace {

[[noreturn]] void cannotStart() { throw FatalError(ErrorMessage::illegalFunctionCall, Place::startInterpreter); }

}  // namespace

std::string executableDirectory() {
  std::vector<char> buffer(256);
  for (;;) {
    const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length < 0) cannotStart();
    if (static_cast<std::size_t>(length) < buffer.size()) {
      std::string path(buffer.data(), static_cast<std::size_t>(length));
      const auto slash = path.rfind('/');
      if (slash == std::string::npos) cannotStart();
      path.resize(slash == 0 ? 1 : slash);
      return path;
    }
    buffer.resize(buffer.size() * 2);
  }
}

std::string commandInterpreter() {
  if (const auto comspec = environmentValue("COMSPEC")) {
    if (!isDosPath(*comspec)) return *comspec;
    MappedPath mapped = mapDosPath(*comspec);
    if (mapped.status != MapStatus::found) cannotStart();
    return std::move(mapped.host);
  }
  return bundledInterpreter();
}

std::string bundledInterpreter() {
  std::string directory = executableDirectory();
  if (directory.back() != '/') directory += '/';
  return directory + "svcmd";
}

}  // namespace svmenu
