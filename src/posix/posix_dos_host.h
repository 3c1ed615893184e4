#pragma once
// The DOS services on a POSIX host: drive C is a host directory
// (drive_mapping.h), the command interpreter is started as a child process
// (run_command.h), and the job lock is flock(2) on the directory
// (directory_lock.h). Where drive C is and which interpreter runs the
// commands are the settings decided at the start (menu_settings.h).
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dos/dos_host.h"
#include "posix/file_descriptor.h"
#include "posix/menu_settings.h"
#include "posix/process_signals.h"

namespace svmenu {

// Where the menu may not run files that the account, or another account,
// could change: given the settings and the DOS path of a job's tool
// directory, the first such file of the job, or nothing. Whoever starts the
// menu decides whether there is one (a login's and root's,
// posix/login/tool_file_check.h).
using ToolFileGuard =
    std::function<std::optional<ChangeableToolFile>(const MenuSettings& settings, std::string_view toolDirectory)>;

class PosixDosHost final : public DosHost {
public:
  // flock(2) has no wait with a time limit that a signal may end cleanly:
  // the wait for the lock tries it this often.
  static constexpr std::chrono::milliseconds retryInterval{200};

  // The commands run under the process's signal owner, which outlives the
  // host, with `jobEnvironment` as the environment every command gets.
  // Without a guard every job's files are run as they are.
  PosixDosHost(ProcessSignals& signals, MenuSettings settings, std::vector<std::string> jobEnvironment,
               ToolFileGuard guard = {})
      : signals_(signals),
        settings_(std::move(settings)),
        jobEnvironment_(std::move(jobEnvironment)),
        guard_(std::move(guard)) {}

  void changeDirectory(std::string_view dosPath) override;
  // getcwd(3).
  std::string currentDirectoryPath() override;
  DirectoryLock lockCurrentDirectory() override;
  // Tries again every retryInterval, asleep in the signal owner's wait
  // between the tries, so that a termination ends the wait at once
  // (ProgramEnd{128 + n}) and a stop stops it.
  DirectoryLock waitForCurrentDirectoryLock(std::optional<std::chrono::seconds> atMost) override;
  // From /proc/locks (lock_holder.h).
  std::optional<LockHolder> currentDirectoryLockHolder() override;
  // setup_copy_finding.h.
  std::optional<SetupCopyFinding> setupCopyFinding(std::string_view source, std::string_view target) override;
  // What the guard says, if there is one.
  std::optional<ChangeableToolFile> changeableToolFile(std::string_view dosPath) override;
  // While a lock taken here is held, the command inherits it
  // (directory_lock.h).
  int runCommand(Console& console, std::string_view command) override;

private:
  ProcessSignals& signals_;
  MenuSettings settings_;
  std::vector<std::string> jobEnvironment_;
  ToolFileGuard guard_;
  // The open directory of the lock last taken, while its hold lives.
  std::weak_ptr<const FileDescriptor> lock_;
};

}  // namespace svmenu
