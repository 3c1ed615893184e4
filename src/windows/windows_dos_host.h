#pragma once
// The DOS services on a Windows host, which has a real drive C: and a
// command interpreter of its own.
//
// - changeDirectory gives the DOS path to SetCurrentDirectoryW unchanged;
//   Windows keeps the current directory of each drive, as DOS does.
// - runCommand starts "%COMSPEC%" /C COMMAND (the system's cmd.exe when
//   COMSPEC is unset or empty) in the current directory, with the console,
//   the standard handles and the environment inherited, and waits for it.
// - lockCurrentDirectory takes a named mutex in the Global\ namespace, named
//   from the current directory's full path, so that menus and jobs of
//   svmenu.exe --job in every session of the machine see it; the system
//   releases it when its holder ends.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "dos/dos_host.h"
#include "dos/start_failure.h"

namespace svmenu {

// The interpreter's path: the value of COMSPEC (Windows names are not
// case-sensitive, so ComSpec is the same entry), else the system directory's
// cmd.exe.
std::wstring windowsCommandInterpreter();

// The command line CreateProcessW is given: the interpreter in quotes, "/C"
// and the command unchanged.
std::wstring interpreterCommandLine(const std::wstring& interpreter, std::string_view command);

// The DOS message for a Windows error code of a change of directory.
ErrorMessage changeDirectoryMessage(unsigned long error);
// The kind of failure (dos/start_failure.h) for a Windows error code of a
// start of the interpreter: a shortage when memory or system resources ran
// short, anything else otherwise.
StartFailure startFailureOf(unsigned long error);

// The job lock's mutex name for a directory's full path: the same for every
// spelling of the path that Windows takes as the same (case, a trailing
// backslash), and a valid name (no backslash after the namespace's).
std::wstring jobMutexName(std::wstring fullPath);

class WindowsDosHost final : public DosHost {
public:
  void changeDirectory(std::string_view dosPath) override;
  // GetCurrentDirectoryW, in UTF-8.
  std::string currentDirectoryPath() override;
  DirectoryLock lockCurrentDirectory() override;
  // WaitForSingleObject on the mutex, for at most that long.
  DirectoryLock waitForCurrentDirectoryLock(std::optional<std::chrono::seconds> atMost) override;
  int runCommand(Console& console, std::string_view command) override;
  // By the two files' attributes in the current directory: a setup file
  // that is not there or is a folder, a STARTUP.SV that is a folder or
  // read-only. What else keeps cmd.exe's COPY from working (sharing, the
  // folder's rights) is in its own message, on the screen. Who holds the
  // job lock a named mutex does not say: the log names no holder here.
  std::optional<SetupCopyFinding> setupCopyFinding(std::string_view source, std::string_view target) override;

private:
  DirectoryLock lockCurrentDirectoryWithin(unsigned long milliseconds);
};

}  // namespace svmenu
