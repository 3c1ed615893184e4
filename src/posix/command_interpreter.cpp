/*
 * Settles which host program runs commands: the COMSPEC setting when present, otherwise svcmd next
 * to the running executable. JobInterpreter does the lookup once, in its constructor, and keeps
 * either the path or the FatalError, so a failure surfaces only when path() is called.
 */
#include "posix/command_interpreter.h"

#include <utility>

#include "posix/drive_mapping.h"

namespace svmenu {

namespace {

[[noreturn]] void cannotStart(std::string detail) {
  throw FatalError(ErrorMessage::illegalFunctionCall, Place::startInterpreter, std::move(detail));
}

}  // namespace

std::string commandInterpreter(const MenuSettings& settings, const std::string& ownPath) {
  if (settings.comspec) {
    const std::string& comspec = settings.comspec->value;
    // Returned without a check that it exists; on this branch only a DOS path can fail.
    if (!isDosPath(comspec)) return comspec;
    MappedPath mapped = mapDosPath(settings.driveC.value, comspec);
    if (mapped.status != MapStatus::found) {
      std::string detail = "the interpreter " + comspec;
      // The host path is empty when the DOS path is on another drive.
      if (!mapped.host.empty()) detail += " is " + mapped.host;
      cannotStart(detail + " (" + interpreterSource(settings) + ", " + driveCSource(settings.driveC) +
                  "): " + mapped.reason);
    }
    return std::move(mapped.host);
  }
  return bundledInterpreter(ownPath);
}

std::string interpreterSource(const MenuSettings& settings) {
  if (settings.comspec) return settingSource(comspecName, *settings.comspec);
  return "the svcmd beside svmenu, no COMSPEC given";
}

std::string bundledInterpreter(const std::string& ownPath) {
  const auto slash = ownPath.rfind('/');
  // Unknown, too.
  if (slash == std::string::npos) cannotStart("the running program's own path (/proc/self/exe) cannot be read");
  // The slash stays in: /opt/sv/svmenu gives /opt/sv/svcmd.
  return ownPath.substr(0, slash + 1) + "svcmd";
}

JobInterpreter::JobInterpreter(const MenuSettings& settings, const std::string& ownPath)
    : source_(interpreterSource(settings)) {
  try {
    path_ = commandInterpreter(settings, ownPath);
  } catch (const FatalError& error) {
    fault_ = error;
  }
}

const std::string& JobInterpreter::path() const {
  // Throws a copy, so every call reports the same fault.
  if (fault_) throw *fault_;
  return path_;
}

}  // namespace svmenu
