#pragma once
// The DOS services on a POSIX host: drive C is a host directory
// (drive_mapping.h), the command interpreter is started as a child process
// (run_command.h), and the job lock is flock(2) on the directory
// (directory_lock.h).
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "dos/dos_host.h"

namespace svmenu {

// Where the account may not run files that it could change: given the DOS
// path of a job's tool directory, the host path of the first such file of
// the job, or nothing. Whoever starts the menu decides whether there is one
// (a login's, posix/login/tool_file_check.h).
using ToolFileGuard = std::function<std::optional<std::string>(std::string_view toolDirectory)>;

class PosixDosHost final : public DosHost {
public:
  // Without a guard every job's files are run as they are.
  explicit PosixDosHost(ToolFileGuard guard = {}) : guard_(std::move(guard)) {}

  void changeDirectory(std::string_view dosPath) override;
  // getcwd(3).
  std::string currentDirectoryPath() override;
  DirectoryLock lockCurrentDirectory() override;
  // What the guard says, if there is one.
  std::optional<std::string> changeableToolFile(std::string_view dosPath) override;
  int runCommand(Console& console, std::string_view command) override;

private:
  ToolFileGuard guard_;
};

}  // namespace svmenu
