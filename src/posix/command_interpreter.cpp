#include "posix/command_interpreter.h"

#include "base/fatal_error.h"
#include "posix/drive_mapping.h"
#include "posix/environment.h"
#include "posix/own_executable_path.h"

namespace svmenu {

namespace {

[[noreturn]] void cannotStart() { throw FatalError(ErrorMessage::illegalFunctionCall, Place::startInterpreter); }

}  // namespace

std::string executableDirectory() {
  std::string path = ownExecutablePath();
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) cannotStart();  // unknown, too
  path.resize(slash == 0 ? 1 : slash);
  return path;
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
