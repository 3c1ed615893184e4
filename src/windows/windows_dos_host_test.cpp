#include "windows/windows_dos_host.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

namespace svmenu {
namespace {

TEST(WindowsDosHost, EachFailureGivesItsDosMessage) {
  struct Case {
    unsigned long error;
    ErrorMessage changingDirectory;
    ErrorMessage startingInterpreter;
  };
  const Case cases[] = {
      {ERROR_PATH_NOT_FOUND, ErrorMessage::pathNotFound, ErrorMessage::illegalFunctionCall},
      {ERROR_FILE_NOT_FOUND, ErrorMessage::pathNotFound, ErrorMessage::illegalFunctionCall},
      {ERROR_DIRECTORY, ErrorMessage::pathNotFound, ErrorMessage::illegalFunctionCall},
      {ERROR_ACCESS_DENIED, ErrorMessage::pathFileAccessError, ErrorMessage::illegalFunctionCall},
      {ERROR_BAD_EXE_FORMAT, ErrorMessage::pathNotFound, ErrorMessage::illegalFunctionCall},
      {ERROR_NOT_ENOUGH_MEMORY, ErrorMessage::pathNotFound, ErrorMessage::outOfMemory},
      {ERROR_OUTOFMEMORY, ErrorMessage::pathNotFound, ErrorMessage::outOfMemory},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(changeDirectoryMessage(c.error), c.changingDirectory) << c.error;
    EXPECT_EQ(startFailureMessage(startFailureOf(c.error)), c.startingInterpreter) << c.error;
  }
}

TEST(WindowsDosHost, TheInterpreterGetsSlashCAndTheCommandUnchanged) {
  EXPECT_EQ(interpreterCommandLine(L"C:\\windows\\system32\\cmd.exe", "COPY FULL.SV STARTUP.SV"),
            L"\"C:\\windows\\system32\\cmd.exe\" /C COPY FULL.SV STARTUP.SV");
  // A code page 437 byte is the character the PC shows for it.
  EXPECT_EQ(interpreterCommandLine(L"X.EXE", "\x81"), L"\"X.EXE\" /C \u00fc");
}

TEST(WindowsDosHost, WithoutComspecTheSystemsCmdIsTheInterpreter) {
  std::wstring kept(32767, L'\0');
  const DWORD length = ::GetEnvironmentVariableW(L"COMSPEC", kept.data(), static_cast<DWORD>(kept.size()));
  kept.resize(length);

  ::SetEnvironmentVariableW(L"COMSPEC", L"D:\\TOOLS\\MYCMD.EXE");
  EXPECT_EQ(windowsCommandInterpreter(), L"D:\\TOOLS\\MYCMD.EXE");
  ::SetEnvironmentVariableW(L"COMSPEC", nullptr);
  const std::wstring fallback = windowsCommandInterpreter();
  ASSERT_GE(fallback.size(), 8u);
  EXPECT_EQ(fallback.substr(fallback.size() - 8), L"\\cmd.exe");

  ::SetEnvironmentVariableW(L"COMSPEC", length ? kept.c_str() : nullptr);
}

// One directory, one name, however Windows lets it be spelt; a valid name
// (no backslash after the namespace's) for any path.
TEST(WindowsDosHost, TheJobLockIsNamedFromTheDirectorysFullPath) {
  const std::wstring name = jobMutexName(L"C:\\SAVANTOR");
  EXPECT_EQ(name.rfind(L"Global\\", 0), 0u);
  EXPECT_EQ(name.find(L'\\', 7), std::wstring::npos);
  for (const wchar_t* same : {L"c:\\savantor", L"C:\\SAVANTOR\\", L"C:\\Savantor\\\\"})
    EXPECT_EQ(jobMutexName(same), name);
  EXPECT_NE(jobMutexName(L"C:\\SAVANTOR\\OLD"), name);
  EXPECT_NE(jobMutexName(L"D:\\SAVANTOR"), name);
  // A drive's root keeps its backslash: C:\ is not the current directory of C:.
  EXPECT_NE(jobMutexName(L"C:\\"), jobMutexName(L"C:"));

  const std::wstring deep = L"C:\\" + std::wstring(400, L'A');
  const std::wstring other = L"C:\\" + std::wstring(399, L'A') + L"B";
  EXPECT_LT(jobMutexName(deep).size(), static_cast<std::size_t>(MAX_PATH));
  EXPECT_NE(jobMutexName(deep), jobMutexName(other));
  EXPECT_EQ(jobMutexName(deep).find(L'\\', 7), std::wstring::npos);
}

// The lock of the current directory: held once, refused to a second asker
// while it is held, and free again when the hold goes.
TEST(WindowsDosHost, TheJobLockIsHeldByOneAtATime) {
  WindowsDosHost host;
  DirectoryLock first = host.lockCurrentDirectory();
  ASSERT_EQ(first.outcome, DirectoryLock::Outcome::held);
  // A second menu is another process; a thread of its own stands in for it,
  // since a mutex is its owning thread's.
  DirectoryLock::Outcome second = DirectoryLock::Outcome::held;
  HANDLE thread = ::CreateThread(
      nullptr, 0,
      [](void* result) -> DWORD {
        WindowsDosHost other;
        *static_cast<DirectoryLock::Outcome*>(result) = other.lockCurrentDirectory().outcome;
        return 0;
      },
      &second, 0, nullptr);
  ASSERT_NE(thread, nullptr);
  ::WaitForSingleObject(thread, INFINITE);
  ::CloseHandle(thread);
  EXPECT_EQ(second, DirectoryLock::Outcome::takenByAnother);
  first.hold.reset();
  EXPECT_EQ(host.lockCurrentDirectory().outcome, DirectoryLock::Outcome::held);
}

// A failed setup copy's two files, as their attributes show them, in a
// folder of the test's own made current.
TEST(WindowsDosHost, AFailedCopysFilesAreLookedAt) {
  wchar_t base[MAX_PATH];
  ASSERT_NE(::GetTempPathW(MAX_PATH, base), 0u);
  const std::wstring folder = std::wstring(base) + L"svmenu-copy-finding-" + std::to_wstring(::GetCurrentProcessId());
  ASSERT_TRUE(::CreateDirectoryW(folder.c_str(), nullptr));
  wchar_t previous[MAX_PATH];
  ASSERT_NE(::GetCurrentDirectoryW(MAX_PATH, previous), 0u);
  ASSERT_TRUE(::SetCurrentDirectoryW(folder.c_str()));
  const auto make = [](const wchar_t* name, DWORD attributes) {
    HANDLE file = ::CreateFileW(name, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, attributes, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    ::CloseHandle(file);
  };
  const auto shown = [](const std::optional<SetupCopyFinding>& finding) {
    if (!finding) return std::string("none");
    return std::to_string(static_cast<int>(finding->kind)) + " " + finding->reason;
  };
  WindowsDosHost host;
  EXPECT_EQ(shown(host.setupCopyFinding("INCR.SV", "STARTUP.SV")), "0 ");  // no setup file
  make(L"INCR.SV", FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(shown(host.setupCopyFinding("INCR.SV", "STARTUP.SV")), "none");  // STARTUP.SV to be made
  make(L"STARTUP.SV", FILE_ATTRIBUTE_READONLY);
  EXPECT_EQ(shown(host.setupCopyFinding("INCR.SV", "STARTUP.SV")), "2 read-only");
  ::SetFileAttributesW(L"STARTUP.SV", FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(shown(host.setupCopyFinding("incr.sv", "startup.sv")), "none");
  EXPECT_FALSE(host.currentDirectoryLockHolder().has_value());
  ::DeleteFileW(L"STARTUP.SV");
  ::DeleteFileW(L"INCR.SV");
  ::SetCurrentDirectoryW(previous);
  ::RemoveDirectoryW(folder.c_str());
}

}  // namespace
}  // namespace svmenu
