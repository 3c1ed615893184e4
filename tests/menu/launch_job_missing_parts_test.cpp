// A run whose job cannot start for a missing part: no tool directory, a tool
// directory that is a file, no command interpreter; each ends the run before
// any command.
#include "menu/launch_job.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "menu/launch_job_fixture.h"
#include "menu/program.h"

namespace svmenu {
namespace {

namespace fs = std::filesystem;
using testing::EnvironmentGuard;
using testing::ForwardingTerminal;
using testing::InterpreterCall;
using testing::LaunchJobTest;
using testing::LoggedMessage;
using testing::RecordingSystemLog;
using testing::ScriptedTerminal;
using testing::TempDirectory;
using testing::WorkingDirectoryGuard;

// The match is with a whole row less its trailing blanks, so an indented line or one with more
// text after it does not count.
bool showsLine(const Screen& screen, const std::string& line) {
  for (int row = 1; row <= screenRows; ++row) {
    std::string text = screen.rowText(row);
    // On a blank row the search gives npos, and npos + 1 wraps to 0, so the whole text is erased
    // and the row compares as empty.
    text.erase(text.find_last_not_of(' ') + 1);
    if (text == line) return true;
  }
  return false;
}

// Holds copies, because the terminal and console they come from end with runProgramWithKey.
struct ProgramRun {
  int status;
  Screen screen;
  std::vector<std::string> events;
};

// Goes through runProgram, where runChoice drives a MenuCycle itself, so a fatal error comes back
// as a status and a report on the screen. The launcher and the program share one job log, which
// keeps their messages in one sequence.
ProgramRun runProgramWithKey(const std::string& key, SystemLog* systemLog = nullptr) {
  ScriptedTerminal terminal({key}, false);
  Console console(terminal);
  ProcessSignals signals;
  // The host is made here from the environment, so a test must set its variables before the call.
  PosixDosHost host = testing::hostFromEnvironment(signals);
  NoSystemLog none;
  JobLog jobLog(systemLog != nullptr ? *systemLog : none, {"operator", "/dev/pts/3", false});
  const int status = runProgram(console, jobLauncher(host, jobLog), jobLog);
  return {status, console.screen(), terminal.events()};
}

TEST_F(LaunchJobTest, AMissingToolDirectoryEndsTheRunBeforeAnyCommand) {
  // Removes only an empty directory, which is how the fixture leaves it.
  fs::remove(drive() / "savantor");
  RecordingSystemLog recorded;
  const ProgramRun run = runProgramWithKey("1", &recorded);
  // A fatal error's report is in the job log too, with the status it gives.
  EXPECT_EQ(recorded.messages,
            (std::vector<LoggedMessage>{
                {LogPriority::info, "menu started by operator on /dev/pts/3, not as a login"},
                {LogPriority::error, "fatal error: Path not found in module SVMENU   at address 0C04:0001; C:\\\\SAVANTOR is " +
                                         (drive() / "SAVANTOR").string() +
                                         " (drive C: from SVMENU_DRIVE_C in the environment): No such file or directory"},
                {LogPriority::warning, "menu ended with status 1"}}));
  EXPECT_EQ(run.status, 1);
  EXPECT_FALSE(fs::exists(log()));
  EXPECT_TRUE(showsLine(run.screen, "Path not found in module SVMENU   at address 0C04:0001"));
  EXPECT_EQ(std::count(run.events.begin(), run.events.end(), "handOver"), 0);
}

TEST_F(LaunchJobTest, AToolDirectoryThatIsAFileIsNotFound) {
  fs::remove(drive() / "savantor");
  // The name exists this time, so the run can fail only because it is not a directory.
  testing::writeFile(drive() / "SAVANTOR", "not a directory");
  const ProgramRun run = runProgramWithKey("2");
  EXPECT_EQ(run.status, 1);
  EXPECT_FALSE(fs::exists(log()));
  EXPECT_TRUE(showsLine(run.screen, "Path not found in module SVMENU   at address 0C04:0001"));
}

TEST_F(LaunchJobTest, AnInterpreterThatIsMissingEndsTheRun) {
  // Replaces the fixture's COMSPEC until the test ends; only "logcmd" was written in that
  // directory.
  EnvironmentGuard missing("COMSPEC", (temp_.path() / "tools" / "missing").string());
  const ProgramRun run = runProgramWithKey("3");
  EXPECT_EQ(run.status, 1);
  EXPECT_FALSE(fs::exists(log()));
  EXPECT_TRUE(showsLine(run.screen, "Illegal function call in module SVMENU   at address 0C04:0003"));
  // The terminal was taken back before the report was written.
  const auto handOver = std::find(run.events.begin(), run.events.end(), "handOver");
  // Stops the test here if there was no hand-over, since the next check reads the event after it.
  ASSERT_NE(handOver, run.events.end());
  EXPECT_EQ(*(handOver + 1), "takeBack");
  EXPECT_EQ(run.events.back(), "finish");
}

}  // namespace
}  // namespace svmenu
