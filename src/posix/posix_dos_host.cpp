#include "posix/posix_dos_host.h"

#include <unistd.h>

#include <cstdlib>
#include <memory>

#include "posix/change_directory.h"
#include "posix/directory_lock.h"
#include "posix/command_interpreter.h"
#include "posix/drive_mapping.h"
#include "posix/run_command.h"
#include "posix/tool_file_check.h"

namespace svmenu {

void PosixDosHost::changeDirectory(std::string_view dosPath) { svmenu::changeDirectory(dosPath); }

std::string PosixDosHost::currentDirectoryPath() {
  // getcwd(nullptr, 0) allocates what the path needs, however long.
  const std::unique_ptr<char, decltype(&::free)> path(::getcwd(nullptr, 0), &::free);
  return path ? std::string(path.get()) : std::string();
}

DirectoryLock PosixDosHost::lockCurrentDirectory() { return lockDirectory("."); }

std::optional<std::string> PosixDosHost::changeableToolFile(std::string_view dosPath) {
  const uid_t account = ::geteuid();
  if (!login_ || account == 0) return std::nullopt;
  const MappedPath tool = mapDosPath(dosPath);
  // changeDirectory has found it already; what cannot be mapped runs nothing.
  if (tool.status != MapStatus::found) return std::nullopt;
  return svmenu::changeableToolFile(driveCRoot(), tool.host, commandInterpreter(), account);
}

int PosixDosHost::runCommand(Console& console, std::string_view command) {
  return svmenu::runCommand(console, signals_, command);
}

}  // namespace svmenu
