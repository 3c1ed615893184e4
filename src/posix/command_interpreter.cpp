#include "posix/command_interpreter.h"

#include <utility>

#include "base/fatal_error.h"
#include "posix/drive_mapping.h"
#include "posix/own_executable_path.h"

namespace svmenu {

namespace {

[[noreturn]] void cannotStart(std::string detail) {
  throw FatalError(ErrorMessage::illegalFunctionCall, Place::startInterpreter, std::move(detail));
}

}  // namespace

std::string executableDirectory() {
  std::string path = ownExecutablePath();
  const auto slash = path.rfind('/');
  // Unknown, too.
  if (slash == std::string::npos) cannotStart("the running program's own path (/proc/self/exe) cannot be read");
  path.resize(slash == 0 ? 1 : slash);
  return path;
}

std::string commandInterpreter(const MenuSettings& settings) {
  if (settings.comspec) {
    const std::string& comspec = settings.comspec->value;
    if (!isDosPath(comspec)) return comspec;
    MappedPath mapped = mapDosPath(settings.driveC.value, comspec);
    if (mapped.status != MapStatus::found) {
      std::string detail = "the interpreter " + comspec;
      if (!mapped.host.empty()) detail += " is " + mapped.host;
      cannotStart(detail + " (" + interpreterSource(settings) + ", " + driveCSource(settings.driveC) +
                  "): " + mapped.reason);
    }
    return std::move(mapped.host);
  }
  return bundledInterpreter();
}

std::string interpreterSource(const MenuSettings& settings) {
  if (settings.comspec) return settingSource(comspecName, *settings.comspec);
  return "the svcmd beside svmenu, no COMSPEC given";
}

std::string bundledInterpreter() {
  std::string directory = executableDirectory();
  if (directory.back() != '/') directory += '/';
  return directory + "svcmd";
}

}  // namespace svmenu
