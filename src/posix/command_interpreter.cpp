/*
 * Finds the host path of the program that runs the menu's commands: COMSPEC decides, and without
 * it svcmd beside the running executable is taken. An unreadable /proc link yields an empty path,
 * which executableDirectory turns into a FatalError.
 */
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

std::string ownExecutablePath() {
  std::vector<char> buffer(256);
  for (;;) {
    const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length < 0) return {};
    // readlink cuts a long path without an error, so a full buffer may hold only part of it: 256
    // bytes returned means another try with 512.
    if (static_cast<std::size_t>(length) < buffer.size()) return std::string(buffer.data(), static_cast<std::size_t>(length));
    buffer.resize(buffer.size() * 2);
  }
}

std::string executableDirectory() {
  std::string path = ownExecutablePath();
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) cannotStart();  // unknown, too
  // "/opt/svmenu" gives "/opt", but "/svmenu" keeps its slash and gives "/".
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
