#include "windows/windows_dos_host.h"

#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "console/cp437.h"
#include "base/fatal_error.h"
#include "dos/run_interpreter.h"
#include "windows/wide_text.h"
#include "windows/windows_handle.h"

namespace svmenu {

namespace {

// A DOS text (code page 437) as UTF-16: ASCII as it is, the upper half as the
// characters the PC shows for it.
std::wstring wideFromDos(std::string_view text) {
  std::wstring wide;
  for (const char c : text) {
    // Where char is signed, 0x81 would be negative and pass the test for ASCII; as an unsigned
    // byte it goes through the table and gives U+00FC.
    const auto code = static_cast<std::uint8_t>(c);
    const char32_t character = code < 0x80 ? code : cp437ToUnicode(code);
    wide.push_back(static_cast<wchar_t>(character));  // code page 437 lies in the BMP
  }
  return wide;
}

std::wstring environmentValueW(const wchar_t* name) {
  std::wstring value(256, L'\0');
  for (;;) {
    const DWORD length = ::GetEnvironmentVariableW(name, value.data(), static_cast<DWORD>(value.size()));
    if (length == 0) return {};
    // On success the length leaves out the terminating zero, so it is below the buffer size; a
    // larger result is the size to retry with. An unset and an empty variable both come back
    // empty.
    if (length < value.size()) {
      value.resize(length);
      return value;
    }
    value.resize(length);  // the size needed, the terminating zero counted
  }
}

std::wstring systemInterpreter() {
  std::wstring directory(MAX_PATH, L'\0');
  UINT length = ::GetSystemDirectoryW(directory.data(), static_cast<UINT>(directory.size()));
  if (length >= directory.size()) {
    directory.resize(length);
    length = ::GetSystemDirectoryW(directory.data(), static_cast<UINT>(directory.size()));
  }
  if (length == 0) return L"cmd.exe";
  directory.resize(length);
  return directory + L"\\cmd.exe";
}

// The job lock this menu holds: the mutex owned, released and closed at the
// end (by the system, too, when the menu is killed).
class MutexHold final : public LockHold {
public:
  explicit MutexHold(WindowsHandle mutex) : mutex_(std::move(mutex)) {}
  // The body runs before mutex_ is destroyed, so the mutex is released while its handle is still
  // open. Only the owning thread can release a mutex, so the hold must end on the thread that took
  // it.
  ~MutexHold() override { ::ReleaseMutex(mutex_.get()); }
  MutexHold(const MutexHold&) = delete;
  MutexHold& operator=(const MutexHold&) = delete;

private:
  WindowsHandle mutex_;
};

std::wstring currentDirectory() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = ::GetCurrentDirectoryW(static_cast<DWORD>(path.size()), path.data());
    if (length == 0) return {};
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(length);
  }
}

// Ctrl+C and Ctrl+Break while a command runs are the command's: the
// console sends them to every process on it, and svmenu.exe must outlive
// the command, or its job lock would go while the tool still runs. (The
// menu's console ignores them for its whole run; svmenu.exe --job has no
// such console, and stays interruptible while it waits for the lock.)
BOOL WINAPI leaveInterruptsToTheCommand(DWORD event) { return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT; }

// The interpreter as a process of its own, with the console and the standard
// handles inherited. Nothing here asks the menu to end while a command runs.
class WindowsInterpreterRun final : public InterpreterRun {
public:
  void findInterpreter() override { interpreter_ = windowsCommandInterpreter(); }

  std::optional<int> terminationStatus() override { return std::nullopt; }

  void whileChildRuns(const std::function<void()>& run) override {
    const bool added = ::SetConsoleCtrlHandler(leaveInterruptsToTheCommand, TRUE) != 0;
    struct Remove {
      bool added;
      ~Remove() {
        if (added) ::SetConsoleCtrlHandler(leaveInterruptsToTheCommand, FALSE);
      }
    } remove{added};
    run();
  }

  std::optional<StartFailure> start(std::string_view command) override {
    std::wstring commandLine = interpreterCommandLine(interpreter_, command);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    // The application name is given too, so that the interpreter is the file
    // COMSPEC names and never one found by searching.
    if (!::CreateProcessW(interpreter_.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                          &startup, &started)) {
      return startFailureOf(::GetLastError());
    }
    process_ = WindowsHandle(started.hProcess);
    thread_ = WindowsHandle(started.hThread);
    return std::nullopt;
  }

  int wait() override {
    ::WaitForSingleObject(process_.get(), INFINITE);
    DWORD status = 0;
    if (!::GetExitCodeProcess(process_.get(), &status)) status = 0;
    return static_cast<int>(status);
  }

private:
  std::wstring interpreter_;
  WindowsHandle process_;
  WindowsHandle thread_;
};

}  // namespace

std::wstring jobMutexName(std::wstring fullPath) {
  while (fullPath.size() > 3 && fullPath.back() == L'\\') fullPath.pop_back();
  if (!fullPath.empty()) ::CharUpperBuffW(fullPath.data(), static_cast<DWORD>(fullPath.size()));
  for (wchar_t& c : fullPath) {
    if (c == L'\\') c = L'/';
  }
  const std::wstring prefix = L"Global\\svmenu job in ";
  // The prefix has 21 characters, so a path of up to 238 is used whole; from 239 on the hash takes
  // its place.
  if (prefix.size() + fullPath.size() < MAX_PATH) return prefix + fullPath;
  // Too long for a name: a hash of it (64-bit FNV-1a) stands in.
  std::uint64_t hash = 14695981039346656037ull;
  for (const wchar_t c : fullPath) {
    hash ^= static_cast<std::uint16_t>(c);
    hash *= 1099511628211ull;
  }
  wchar_t digits[17]{};
  // Filled from the last digit back, with leading zeros kept, so the hash always takes 16 digits;
  // the 17th element stays zero and ends the string.
  for (int i = 15; i >= 0; --i, hash >>= 4) digits[i] = L"0123456789ABCDEF"[hash & 15];
  return prefix + L"#" + digits;
}

std::wstring windowsCommandInterpreter() {
  std::wstring comspec = environmentValueW(L"COMSPEC");
  return comspec.empty() ? systemInterpreter() : comspec;
}

std::wstring interpreterCommandLine(const std::wstring& interpreter, std::string_view command) {
  return L"\"" + interpreter + L"\" /C " + wideFromDos(command);
}

ErrorMessage changeDirectoryMessage(unsigned long error) {
  switch (error) {
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: return ErrorMessage::pathFileAccessError;
    default: return ErrorMessage::pathNotFound;
  }
}

StartFailure startFailureOf(unsigned long error) {
  switch (error) {
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
    case ERROR_NO_SYSTEM_RESOURCES:
    case ERROR_COMMITMENT_LIMIT: return StartFailure::shortage;
    default: return StartFailure::other;
  }
}

void WindowsDosHost::changeDirectory(std::string_view dosPath) {
  const std::wstring path = wideFromDos(dosPath);
  if (!::SetCurrentDirectoryW(path.c_str()))
    throw FatalError(changeDirectoryMessage(::GetLastError()), Place::changeDirectory);
}

std::string WindowsDosHost::currentDirectoryPath() { return utf8FromWide(currentDirectory()); }

DirectoryLock WindowsDosHost::lockCurrentDirectory() { return lockCurrentDirectoryWithin(0); }

DirectoryLock WindowsDosHost::waitForCurrentDirectoryLock(std::optional<std::chrono::seconds> atMost) {
  DWORD milliseconds = INFINITE;
  if (atMost) {
    // INFINITE is the largest DWORD: a wait just under it is as long as
    // anyone asks for.
    const auto asked = std::chrono::duration_cast<std::chrono::milliseconds>(*atMost).count();
    milliseconds = asked >= static_cast<long long>(INFINITE) ? INFINITE - 1 : static_cast<DWORD>(asked);
  }
  return lockCurrentDirectoryWithin(milliseconds);
}

std::optional<SetupCopyFinding> WindowsDosHost::setupCopyFinding(std::string_view source, std::string_view target) {
  using Kind = SetupCopyFinding::Kind;
  const DWORD sourceAttributes = ::GetFileAttributesW(wideFromDos(source).c_str());
  if (sourceAttributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = ::GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return SetupCopyFinding{Kind::sourceMissing, {}};
    return std::nullopt;
  }
  if ((sourceAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return SetupCopyFinding{Kind::sourceUnreadable, "a folder"};
  const DWORD targetAttributes = ::GetFileAttributesW(wideFromDos(target).c_str());
  if (targetAttributes == INVALID_FILE_ATTRIBUTES) return std::nullopt;
  if ((targetAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return SetupCopyFinding{Kind::targetUnwritable, "a folder"};
  if ((targetAttributes & FILE_ATTRIBUTE_READONLY) != 0) return SetupCopyFinding{Kind::targetUnwritable, "read-only"};
  return std::nullopt;
}

DirectoryLock WindowsDosHost::lockCurrentDirectoryWithin(unsigned long milliseconds) {
  const std::wstring directory = currentDirectory();
  if (directory.empty()) return {DirectoryLock::Outcome::unavailable, nullptr};
  WindowsHandle mutex(::CreateMutexW(nullptr, FALSE, jobMutexName(directory).c_str()));
  if (!mutex) return {DirectoryLock::Outcome::unavailable, nullptr};
  switch (::WaitForSingleObject(mutex.get(), milliseconds)) {
    case WAIT_OBJECT_0:
    case WAIT_ABANDONED:  // its holder ended without letting go: ours now
      return {DirectoryLock::Outcome::held, std::make_unique<MutexHold>(std::move(mutex))};
    case WAIT_TIMEOUT: return {DirectoryLock::Outcome::takenByAnother, nullptr};
    default: return {DirectoryLock::Outcome::unavailable, nullptr};
  }
}

int WindowsDosHost::runCommand(Console& console, std::string_view command) {
  WindowsInterpreterRun run;
  return runInterpreter(console, run, command);
}

}  // namespace svmenu
