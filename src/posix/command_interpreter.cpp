#include "posix/command_interpreter.h"

#include "base/fatal_error.h"
#include "posix/drive_mapping.h"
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

std::string commandInterpreter(const MenuSettings& settings) {
  if (settings.comspec) {
    const std::string& comspec = settings.comspec->value;
    if (!isDosPath(comspec)) return comspec;
    MappedPath mapped = mapDosPath(settings.driveC.value, comspec);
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
