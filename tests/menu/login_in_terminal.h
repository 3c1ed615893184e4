#pragma once
// svmenu as an account's login, in a pseudo-terminal that leads a session of
// its own, as login and sshd start it: the administrator's layout in a
// scratch folder, a login's start, and what its job saw. For the
// login_*_in_terminal_test.cpp files here.
//
// The tests that write /etc/svmenu.conf or add an account do it in a private
// mount namespace (private_etc.h) and need root; elsewhere they skip.
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "support/host_fixture.h"
#include "support/private_etc.h"
#include "support/pty_session.h"

// In a namespace of their own, where the tests that use them are too.
namespace svmenu::login_tests {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::EnvChanges;
using testing::PrivateEtc;
using testing::PtyOptions;
using testing::PtySession;
using testing::TempDirectory;

inline constexpr std::string_view prompt = " Please choose only from 1 to 5 ";
inline constexpr std::string_view refusedLine =
    "The job was not started: this account can change files in C:\\SAVANTOR.";
// Root's: it is another account that could change them.
inline constexpr std::string_view rootsRefusedLine =
    "The job was not started: another account can change files in C:\\SAVANTOR.";
inline constexpr std::chrono::milliseconds patience{60'000};

// The administrator's layout, in a scratch folder that any account can
// search: the programs (copied out of the build tree) in bin/, drive C in
// drive/ with the tool in SAVANTOR, all root's and 0755 (files 0644, the
// tool's commands 0755), STARTUP.SV 0664 in the operators' group (0644 and
// root's where no group is given: root's jobs refuse a setup file that
// another account can write); and a log folder that anyone may write,
// outside drive C, for what the commands did.
struct Layout {
  TempDirectory temp;
  fs::path bin = temp.path() / "bin";
  fs::path drive = temp.path() / "drive";
  fs::path tools = drive / "SAVANTOR";
  fs::path log = temp.path() / "log";
  fs::path svmenu;
  fs::path interpreter = bin / "logcmd";

  explicit Layout(gid_t operators = 0) {
    ::chmod(temp.path().c_str(), 0755);
    svmenu = testing::installProgramsFor(bin);
    fs::create_directories(tools);
    ::chmod(drive.c_str(), 0755);
    ::chmod(tools.c_str(), 0755);
    fs::create_directories(log);
    ::chmod(log.c_str(), 0777);
    for (const char* name : {"FULL.SV", "DAILY.SV", "INCR.SV", "RESTORE.SV"}) {
      testing::writeFile(tools / name, std::string(name) + "\n");
    }
    const mode_t setupMode = operators != 0 ? 0664 : 0644;
    testing::writeFile(tools / "STARTUP.SV", "old\n", setupMode);
    ::chown((tools / "STARTUP.SV").c_str(), 0, operators);
    ::chmod((tools / "STARTUP.SV").c_str(), setupMode);
    tool("BACKUP", "exec /usr/bin/env > '" + (log / "env").string() + "'\n");
    tool("RESTORE", ":\n");
    // Records each command line, then runs it through the real svcmd.
    testing::writeFile(interpreter,
                       "#!/bin/sh\nprintf '%s\\n' \"$2\" >> '" + (log / "calls").string() + "'\nexec '" +
                           (bin / "svcmd").string() + "' \"$@\"\n",
                       0755);
  }

  void tool(const std::string& name, const std::string& body) {
    testing::writeFile(tools / name, "#!/bin/sh\n" + body, 0755);
  }

  std::string settings() const {
    return "# the test's drive and interpreter\nSVMENU_DRIVE_C=" + drive.string() + "\nCOMSPEC=" +
           interpreter.string() + "\n";
  }

  std::vector<std::string> calls() const { return testing::readLines(log / "calls"); }
};

struct LoginStart {
  std::vector<std::string> argv{"-svmenu"};
  EnvChanges environment{};
  std::optional<std::pair<uid_t, gid_t>> runAs{};
  bool controllingTerminal = true;
  std::optional<std::string> input{};
};

inline std::unique_ptr<PtySession> startLogin(const Layout& layout, LoginStart start = {}) {
  PtyOptions options;
  options.program = layout.svmenu.string();
  options.environment = std::move(start.environment);
  options.runAs = start.runAs;
  options.workingDirectory = "/";
  options.controllingTerminal = start.controllingTerminal;
  options.input = std::move(start.input);
  return PtySession::start(std::move(start.argv), std::move(options));
}

inline std::map<std::string, std::string> environmentIn(const fs::path& file) {
  std::map<std::string, std::string> entries;
  for (const std::string& line : testing::readLines(file)) {
    const auto equals = line.find('=');
    entries[line.substr(0, equals)] = equals == std::string::npos ? "" : line.substr(equals + 1);
  }
  // The tool's own shell exports its working directory.
  entries.erase("PWD");
  return entries;
}

// 5 at the menu ends it, with status 0.
inline void leaveWithFive(PtySession& session) {
  session.send("5");
  EXPECT_EQ(session.waitForExit(patience), 0) << session.screenText();
}

inline bool markedAt(const PtySession& session, int row) { return session.cell(row, 14).character == U'\u221A'; }


}  // namespace svmenu::login_tests
