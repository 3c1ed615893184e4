#pragma once
// The DOS services on a POSIX host: drive C is a host directory
// (drive_mapping.h), the command interpreter is started as a child process
// (run_command.h), and the job lock is flock(2) on the directory
// (directory_lock.h).
#include "dos/dos_host.h"

namespace svmenu {

class PosixDosHost final : public DosHost {
public:
  // At a login the tool's files are checked before each job
  // (tool_file_check.h); elsewhere they are not.
  explicit PosixDosHost(bool login = false) : login_(login) {}

  void changeDirectory(std::string_view dosPath) override;
  // getcwd(3).
  std::string currentDirectoryPath() override;
  DirectoryLock lockCurrentDirectory() override;
  // Only at a login, and never for root, who can change everything anyway.
  std::optional<std::string> changeableToolFile(std::string_view dosPath) override;
  int runCommand(Console& console, std::string_view command) override;

private:
  bool login_;
};

}  // namespace svmenu
