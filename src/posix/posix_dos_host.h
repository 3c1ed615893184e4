#pragma once
// The DOS services on a POSIX host: drive C is a host directory
// (drive_mapping.h), the command interpreter is started as a child process
// (run_command.h), and the job lock is flock(2) on the directory
// (directory_lock.h).
#include "dos/dos_host.h"
#include "posix/process_signals.h"

namespace svmenu {

class PosixDosHost final : public DosHost {
public:
  // The commands run under the process's signal owner, which outlives the
  // host. At a login the tool's files are checked before each job
  // (tool_file_check.h); elsewhere they are not.
  explicit PosixDosHost(ProcessSignals& signals, bool login = false) : signals_(signals), login_(login) {}

  void changeDirectory(std::string_view dosPath) override;
  // getcwd(3).
  std::string currentDirectoryPath() override;
  DirectoryLock lockCurrentDirectory() override;
  // Only at a login, and never for root, who can change everything anyway.
  std::optional<std::string> changeableToolFile(std::string_view dosPath) override;
  int runCommand(Console& console, std::string_view command) override;

private:
  ProcessSignals& signals_;
  bool login_;
};

}  // namespace svmenu
