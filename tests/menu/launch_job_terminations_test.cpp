// SIGTERM and SIGHUP during a job launched from the menu: at each stage the
// running command finishes and nothing further starts, the program ends with
// 128 + n, and the job log still has the command's end.
#include "menu/launch_job.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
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
using testing::MomentTerminal;
using testing::RecordingSystemLog;
using testing::ScriptedTerminal;
using testing::TempDirectory;
using testing::withoutDurations;
using testing::WorkingDirectoryGuard;

// A terminal on which a signal comes while the terminal is taken back after
// the first command: the moment between a job's two commands.
class SignalAfterFirstCommand final : public ForwardingTerminal {
public:
  SignalAfterFirstCommand(ScriptedTerminal& inner, int signal, ProcessSignals& signals)
      : ForwardingTerminal(inner), signal_(signal), signals_(signals) {}

  void takeBack() override {
    if (!raised_) {
      raised_ = true;
      ::raise(signal_);
      // A wait in the terminal (for a cursor report, say) that the signal
      // interrupts.
      signals_.wait(-1, ProcessSignals::Clock::now() + std::chrono::milliseconds(20));
    }
    ForwardingTerminal::takeBack();
  }

private:
  int signal_;
  ProcessSignals& signals_;
  bool raised_ = false;
};

// SIGTERM or SIGHUP at each stage of a job, with the process's signals owned
// as the real terminal owns them: the command that runs finishes, nothing
// further is started, and the program ends with 128 + n.
TEST_F(LaunchJobTest, ATerminationAtAnyStageOfAJobStartsNothingFurther) {
  enum class Stage { copy, between, tool };
  for (const Stage stage : {Stage::copy, Stage::between, Stage::tool}) {
    for (const int signal : {SIGTERM, SIGHUP}) {
      SCOPED_TRACE(std::to_string(static_cast<int>(stage)) + ", signal " + std::to_string(signal));
      const std::string pattern = stage == Stage::copy ? "COPY*" : stage == Stage::tool ? "BACKUP" : "none";
      writeInterpreter("case \"$2\" in " + pattern + ") kill -" + std::to_string(signal) +
                       " $PPID; sleep 0.2;; esac; echo \"ended $2\" >> '" + log().string() + "'");
      std::error_code ignored;
      fs::remove(log(), ignored);
      ProcessSignals signals;
      ScriptedTerminal scripted({"1"});
      SignalAfterFirstCommand between(scripted, signal, signals);
      MomentTerminal moments(scripted);
      Terminal& terminal = stage == Stage::between ? static_cast<Terminal&>(between) : moments;
      Console console(terminal);
      PosixDosHost host = testing::hostFromEnvironment(signals);
      EXPECT_EQ(runProgram(console, jobLauncher(host)), 128 + signal);
      std::vector<std::string> ended;
      for (const std::string& line : testing::readLines(log()))
        if (line.starts_with("ended ")) ended.push_back(line.substr(6));
      const std::vector<std::string> copyOnly{"COPY FULL.SV STARTUP.SV"};
      const std::vector<std::string> both{"COPY FULL.SV STARTUP.SV", "BACKUP"};
      EXPECT_EQ(ended, stage == Stage::tool ? both : copyOnly);
      EXPECT_EQ(testing::readInterpreterLog(log()).size(), ended.size());
    }
  }
}

// A termination asked for while a command runs lets it finish and ends the
// program: the job log still has that command's end, then the menu's. One
// asked for between the commands starts no tool, and the log says so.
TEST_F(LaunchJobTest, AJobCutShortByATerminationStillLogsItsEnd) {
  const struct {
    const char* name;
    const char* ending;
    bool between;  // the signal comes as the copy's terminal is taken back
    std::vector<LoggedMessage> job;
  } cases[] = {
      {"during the tool", "case \"$2\" in BACKUP) kill -TERM $PPID; sleep 0.2; exit 3;; esac", false,
       {{LogPriority::warning, "job 1 (FULL backup): BACKUP ended with status 3 after T"}}},
      {"during the copy", "case \"$2\" in COPY*) kill -TERM $PPID; sleep 0.2;; esac", false,
       {{LogPriority::warning,
         "job 1 (FULL backup): the menu was asked to end; the tool was not started"}}},
      {"during a copy that fails", "case \"$2\" in COPY*) kill -TERM $PPID; sleep 0.2; exit 1;; esac", false,
       {{LogPriority::warning, "job 1 (FULL backup): the setup copy COPY FULL.SV STARTUP.SV ended with status 1: "
                               "FULL.SV is not in " + toolDirectory().string() + "; the tool was not started"}}},
      {"between the commands", "", true,
       {{LogPriority::warning, "job 1 (FULL backup): the menu was asked to end; the tool was not started"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    writeInterpreter(c.ending);
    ProcessSignals signals;
    ScriptedTerminal scripted({"1"});
    SignalAfterFirstCommand between(scripted, SIGTERM, signals);
    Console console(c.between ? static_cast<Terminal&>(between) : scripted);
    PosixDosHost host = testing::hostFromEnvironment(signals);
    RecordingSystemLog recorded;
    JobLog jobLog(recorded, {"operator", "/dev/pts/3", true});
    EXPECT_EQ(runProgram(console, jobLauncher(host, jobLog), jobLog), 128 + SIGTERM);
    std::vector<LoggedMessage> expected{
        {LogPriority::info, "menu started by operator on /dev/pts/3, as the account's login"},
        {LogPriority::info, "job 1 (FULL backup) started by operator on /dev/pts/3 in " + toolDirectory().string()}};
    expected.insert(expected.end(), c.job.begin(), c.job.end());
    expected.push_back({LogPriority::warning, "menu ended with status 143"});
    EXPECT_EQ(withoutDurations(recorded.messages), expected);
  }
}

}  // namespace
}  // namespace svmenu
