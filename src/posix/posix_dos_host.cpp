#include "posix/posix_dos_host.h"

#include "posix/change_directory.h"
#include "posix/directory_lock.h"
#include "posix/run_command.h"

namespace svmenu {

void PosixDosHost::changeDirectory(std::string_view dosPath) { svmenu::changeDirectory(dosPath); }

DirectoryLock PosixDosHost::lockCurrentDirectory() { return lockDirectory("."); }

int PosixDosHost::runCommand(Console& console, std::string_view command) {
  return svmenu::runCommand(console, command);
}

}  // namespace svmenu
