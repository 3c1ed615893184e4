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
#include "posix/command_interpreter.h"
#include "posix/file_identity.h"
#include "posix/menu_settings.h"
#include "posix/process_signals.h"

namespace svmenu {

// What a job runs, as its start has found it: where drive C is, the tool
// directory it changed into, the interpreter, and the tool's command.
struct JobFiles {
  const MenuSettings& settings;
  const std::string& toolHostPath;  // the tool directory's host path
  const std::string& interpreter;    // host path
  std::string_view toolCommand;
  // The directory the job changed into and locked, as its descriptor says;
  // nothing when it could not be looked at.
  std::optional<FileIdentity> held = std::nullopt;
};

// Where the menu may not run files that the account, or another account,
// could change: the first such file of the job, or nothing. Whoever starts
// the menu decides whether there is one (a login's and root's,
// posix/login/tool_file_check.h).
using ToolFileGuard = std::function<std::optional<UnsafeToolFile>(const JobFiles& job)>;

class PosixDosHost final : public DosHost {
public:
  // flock(2) has no wait with a time limit that a signal may end cleanly:
  // the wait for the lock tries it this often.
  static constexpr std::chrono::milliseconds retryInterval{200};

  // The commands run under the process's signal owner, which outlives the
  // host, with `jobEnvironment` as the environment every command gets.
  // Without a guard every job's files are run as they are. `ownPath` is the
  // running program's path (the bundled interpreter is beside it), which the
  // program reads once, at its start (posix/own_executable_path.h).
  PosixDosHost(ProcessSignals& signals, MenuSettings settings, std::vector<std::string> jobEnvironment,
               ToolFileGuard guard, std::string ownPath)
      : signals_(signals),
        settings_(std::move(settings)),
        jobEnvironment_(std::move(jobEnvironment)),
        ownPath_(std::move(ownPath)),
        guard_(std::move(guard)) {}

  // The start of a job: the tool directory is mapped once and becomes
  // current, and the job's interpreter is looked up; the guard and every
  // command of the job use what was found here.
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
  // What the guard says, if there is one, of the job that changeDirectory
  // started.
  std::optional<UnsafeToolFile> unsafeToolFile(std::string_view toolCommand) override;
  // While a lock taken here is held, the command inherits it
  // (directory_lock.h).
  int runCommand(Console& console, std::string_view command) override;

private:
  // The job's interpreter; looked up here when no job has started (a
  // command run on its own).
  const JobInterpreter& interpreter();

  ProcessSignals& signals_;
  MenuSettings settings_;
  std::vector<std::string> jobEnvironment_;
  std::string ownPath_;
  ToolFileGuard guard_;
  // The open directory of the lock last taken, while its hold lives.
  std::weak_ptr<const FileDescriptor> lock_;
  std::string toolHostPath_;
  std::optional<JobInterpreter> interpreter_;
  std::optional<FileIdentity> held_;
};

}  // namespace svmenu
