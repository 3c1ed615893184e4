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
    EXPECT_EQ(startFailureMessage(c.error), c.startingInterpreter) << c.error;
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

}  // namespace
}  // namespace svmenu
