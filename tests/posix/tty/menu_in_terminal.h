#pragma once
// svmenu as a user meets it: run in a pseudo-terminal and read back through a
// real terminal emulator, with a drive C that has the tool's directory and a
// command interpreter that only logs its calls. What the emulator shows is
// compared cell by cell with the screens' pictures, and the log says which
// jobs a run of keys really started: a key taken wrongly as a choice shows as
// a job too many, a stray 5 as the job that never came.
//
// The fixture and the screens of the menu_*in_terminal_test.cpp files here.
#include <sys/types.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/eventually.h"
#include "support/host_fixture.h"
#include "support/logging_interpreter.h"
#include "support/pty_session.h"
#include "support/screen_fixtures.h"
#include "support/screen_picture.h"

namespace svmenu::testing {

inline constexpr std::string_view prompt = " Please choose only from 1 to 5 ";
inline constexpr Position promptCursor{22, 56};
// What the end of the program sends last: default colours, bracketed paste
// off, the cursor shown.
inline constexpr std::string_view endingBytes = "\x1b[0m\x1b[?2004l\x1b[?25h";

// The main menu while a key is awaited, with the marks of the entries in
// `marked` (screen_fixtures.h).
inline Screen menuAtPrompt(std::initializer_list<int> marked = {}) { return menuAtThePrompt(marked); }

inline Screen closingScreen() { return screenFromPictures(closingGlyphs, uniformColours('b'), Position{23, 1}); }

inline PtySession::Condition shows(const Screen& model) {
  return [model](const EmulatedTerminal& terminal) { return differences(terminal, model).empty(); };
}

// Bytes the program has read, as the kernel counts them (rchar in
// /proc/<pid>/io); nullopt where the kernel does not keep the count.
inline std::optional<long long> bytesRead(pid_t pid) {
  std::ifstream io("/proc/" + std::to_string(pid) + "/io");
  std::string name;
  long long value = 0;
  while (io >> name >> value)
    if (name == "rchar:") return value;
  return std::nullopt;
}

class MenuInTerminal : public ::testing::Test {
protected:
  MenuInTerminal() {
    std::filesystem::create_directories(drive_.path() / "SAVANTOR");
    writeLoggingInterpreter(interpreter(), log());
  }

  std::filesystem::path interpreter() const { return tools_ / "interpreter"; }
  std::filesystem::path log() const { return tools_ / "log"; }

  std::unique_ptr<PtySession> start(PtyOptions options = {}) {
    options.environment.push_back({"SVMENU_DRIVE_C", drive_.path().string()});
    options.environment.push_back({"COMSPEC", interpreter().string()});
    return PtySession::start({SVMENU_BINARY}, std::move(options));
  }

  // The command line of every call of the interpreter, in order.
  std::vector<std::string> commands() const {
    std::vector<std::string> lines;
    for (const InterpreterCall& call : readInterpreterLog(log()))
      lines.push_back(call.arguments.empty() ? "" : call.arguments.back());
    return lines;
  }

  // The command lines the jobs of these choices run: each its copy, then its tool.
  static std::vector<std::string> jobs(std::initializer_list<int> choices) {
    const char* copies[] = {"", "COPY FULL.SV STARTUP.SV", "COPY DAILY.SV STARTUP.SV", "COPY INCR.SV STARTUP.SV",
                            "COPY RESTORE.SV STARTUP.SV"};
    std::vector<std::string> lines;
    for (const int choice : choices) {
      lines.push_back(copies[choice]);
      lines.push_back(choice == 4 ? "RESTORE" : "BACKUP");
    }
    return lines;
  }

  bool jobsRan(std::initializer_list<int> choices) const {
    // A record is written line by line: wait for the whole of the last one.
    return eventually([&] { return commands() == jobs(choices); });
  }

  TempDirectory drive_;
  TempDirectory tools_;
};

}  // namespace svmenu::testing
