#pragma once
// What the job launch needs of the host: DOS's change-directory and
// load-and-execute services, and a lock that keeps two jobs (of two menus,
// or of a menu and `svmenu --job`) from running in one tool directory at
// once. Each platform has its own
// (posix/posix_dos_host.h; on Windows the system's own drive C and command
// interpreter).
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "console/console.h"

namespace svmenu {

// A hold on a directory's job lock, released when it is destroyed. Each
// platform has its own (an open directory, a named mutex).
class LockHold {
public:
  virtual ~LockHold() = default;
};

// What asking for the job lock gave.
struct DirectoryLock {
  enum class Outcome {
    held,            // this job holds it until `hold` goes
    takenByAnother,  // another job runs there now
    unavailable,     // the file system has no locks: go on without one
  };
  Outcome outcome = Outcome::unavailable;
  std::unique_ptr<LockHold> hold;
};

// The process that holds a directory's job lock, as far as the host can
// tell: a menu's or a --job's, whose own lines in the job log carry the pid.
struct LockHolder {
  long pid;
};

// What the host finds of a failed setup copy's two files, looked at right
// after the copy: the first reason it sees why the copy could not work.
struct SetupCopyFinding {
  enum class Kind {
    sourceMissing,       // the setup file is not in the directory
    sourceUnreadable,    // it is there, but cannot be read
    targetUnwritable,    // STARTUP.SV is there, but cannot be written
    targetCannotBeMade,  // it is not there, and cannot be made in the directory
  };
  Kind kind;
  std::string reason;  // the host's words for why ("Permission denied"); empty for sourceMissing
};

// A file of a job's tool, or its interpreter, that the job must not run,
// and who could change it: the account that runs the menu (a login's rule),
// or another account (root's rule).
struct UnsafeToolFile {
  enum class Changer { thisAccount, anotherAccount };
  Changer changer = Changer::thisAccount;
  std::string path;  // as the host names it
  // For anotherAccount: what lets another account change it, in the host's
  // words ("owned by another account", "writable by group", ...).
  std::string why = {};
  bool operator==(const UnsafeToolFile&) const = default;
};

class DosHost {
public:
  virtual ~DosHost() = default;

  // Makes the directory a DOS path names the current directory of drive C,
  // where the commands then run. Throws FatalError "Path not found" for a
  // missing directory (or drive), "Path/File access error" when the host
  // refuses access.
  virtual void changeDirectory(std::string_view dosPath) = 0;

  // The current directory as the host names it (a host path; on Windows the
  // full path), for the job log. Empty when the host cannot say.
  virtual std::string currentDirectoryPath() = 0;

  // Takes the exclusive job lock of the current directory, which other jobs
  // on this host respect, without waiting for it.
  virtual DirectoryLock lockCurrentDirectory() = 0;

  // The same, waiting while another job holds it: for ever when `atMost` is
  // empty, else until that long has passed, and then `takenByAnother`. A
  // host that ends the program when asked to (a termination signal) throws
  // ProgramEnd with its status from the wait.
  virtual DirectoryLock waitForCurrentDirectoryLock(std::optional<std::chrono::seconds> atMost) = 0;

  // Who holds the current directory's job lock, when another job does and
  // the host can tell (POSIX: /proc/locks). Nothing where it cannot: a named
  // mutex, as on Windows, does not say who holds it.
  virtual std::optional<LockHolder> currentDirectoryLockHolder() { return std::nullopt; }

  // After a setup copy that failed: what the two files of the copy, the
  // setup file `source` and its `target`, look like in the current
  // directory, names matched as the interpreter's COPY matches them. Nothing
  // when neither shows why (or the host does not look).
  virtual std::optional<SetupCopyFinding> setupCopyFinding(std::string_view source, std::string_view target) {
    static_cast<void>(source);
    static_cast<void>(target);
    return std::nullopt;
  }

  // Where the account may not run what it could change (a POSIX login), and
  // root not what another account could (POSIX): the first file that the
  // job would run (the tool in the current directory, whose command is
  // `toolCommand`, and the interpreter) that fails the check; the job must
  // then not start. Nothing where every file is safe to run, and on hosts
  // without the rule.
  virtual std::optional<UnsafeToolFile> unsafeToolFile(std::string_view toolCommand) {
    static_cast<void>(toolCommand);
    return std::nullopt;
  }

  // Runs `INTERPRETER /C COMMAND` with the terminal lent to it
  // (Console::lendToChild), waits for it, and returns its exit status; every
  // host does it through runInterpreter (run_interpreter.h).
  // Throws FatalError "Illegal function call" for a command that does not fit
  // a command tail (command_tail.h) or an interpreter that cannot be started,
  // "Out of memory" when the host lacks the memory to start it. A host that
  // ends the program once the command has ended (a termination asked for
  // while it ran) throws ProgramEnd with the command's status in
  // commandStatus.
  virtual int runCommand(Console& console, std::string_view command) = 0;
};

}  // namespace svmenu
