#pragma once
// The launch of a job from the menu, with the real host and a logging
// stand-in for the command interpreter: the drive and the interpreter
// (LaunchJobTest), a run of the menu for one choice, and what the terminal
// and the job log saw of it. For the launch_job_*_test.cpp files here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <regex>
#include <string>
#include <system_error>
#include <vector>

#include "base/program_end.h"
#include "console/console.h"
#include "menu/launch_job.h"
#include "menu/menu_cycle.h"
#include "posix/posix_dos_host.h"
#include "posix/process_signals.h"
#include "support/forwarding_terminal.h"
#include "support/host_fixture.h"
#include "support/logging_interpreter.h"
#include "support/recording_system_log.h"
#include "support/scripted_terminal.h"
#include "support/settled_host.h"

namespace svmenu::testing {

// A ScriptedTerminal that also keeps the screen as the user saw it at each
// hand-over and each bell.
class MomentTerminal final : public ForwardingTerminal {
public:
  struct Moment {
    std::string event;
    Screen screen;
  };

  using ForwardingTerminal::ForwardingTerminal;

  void present(const Screen& screen) override {
    shown_ = screen;
    ForwardingTerminal::present(screen);
  }
  void bell() override {
    moments_.push_back({"bell", shown_});
    ForwardingTerminal::bell();
  }
  void handOver(const Screen& screen) override {
    moments_.push_back({"handOver", screen});
    ForwardingTerminal::handOver(screen);
  }
  void takeBack() override {
    moments_.push_back({"takeBack", shown_});
    ForwardingTerminal::takeBack();
  }

  const std::vector<Moment>& moments() const { return moments_; }

private:
  Screen shown_;
  std::vector<Moment> moments_;
};

// A drive C with the tool directory (in lower case, as a host might have it)
// and a logging stand-in for the command interpreter named by COMSPEC.
class LaunchJobTest : public ::testing::Test {
protected:
  LaunchJobTest() {
    std::filesystem::create_directories(drive() / "savantor");
    std::filesystem::create_directories(temp_.path() / "tools");
    writeInterpreter("");
  }

  std::filesystem::path drive() const { return temp_.path() / "drive"; }
  std::filesystem::path toolDirectory() const { return std::filesystem::canonical(drive() / "savantor"); }
  std::filesystem::path interpreter() const { return temp_.path() / "tools" / "logcmd"; }
  std::filesystem::path log() const { return temp_.path() / "calls.log"; }
  void writeInterpreter(const std::string& afterLogging) {
    writeLoggingInterpreter(interpreter(), log(), afterLogging);
  }

  TempDirectory temp_;
  WorkingDirectoryGuard cwd_;
  EnvironmentGuard driveC_{"SVMENU_DRIVE_C", drive().string()};
  EnvironmentGuard comspec_{"COMSPEC", interpreter().string()};
};

struct ChoiceRun {
  std::vector<InterpreterCall> calls;
  std::vector<std::string> events;  // the terminal's, from the job on
  std::vector<MomentTerminal::Moment> moments;
  std::vector<Screen> screensAtKeys;
  DoneMarks marks{};
  Screen lastMenu;  // the screen at the last key asked for: the menu after the job
};

// Runs the menu with the key of the choice and the real launchJobFromMenu until the
// keys run out. The job throws away what waits at each of its discards: the
// keys of `typedAfterDiscards` come one batch after each. The job log goes to
// `systemLog`, when given, for operator on /dev/pts/3.
inline ChoiceRun runChoice(const std::filesystem::path& log, std::int16_t choice,
                           const std::vector<std::vector<std::string>>& typedAfterDiscards = {},
                           const std::vector<std::string>& typedAhead = {}, SystemLog* systemLog = nullptr) {
  std::error_code ignored;
  std::filesystem::remove(log, ignored);
  std::vector<std::string> keys{std::to_string(choice)};
  keys.insert(keys.end(), typedAhead.begin(), typedAhead.end());
  ScriptedTerminal scripted(keys);
  for (const auto& batch : typedAfterDiscards) scripted.keysAfterDiscard(batch);
  // Each command leaves the cursor elsewhere, so only a clear brings it home.
  scripted.childLeavesCursorAt(Position{20, 5});
  MomentTerminal terminal(scripted);
  Console console(terminal);
  ProcessSignals signals;
  PosixDosHost host = hostFromEnvironment(signals);
  NoSystemLog none;
  JobLog jobLog(systemLog != nullptr ? *systemLog : none, {"operator", "/dev/pts/3", false});
  MenuCycle cycle(console, jobLauncher(host, jobLog));
  ChoiceRun run;
  try {
    cycle.run();
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.status, 0);
  }
  run.calls = readInterpreterLog(log);
  const auto& events = scripted.events();
  const auto key = std::find(events.begin(), events.end(), "key:" + std::to_string(choice));
  if (key != events.end()) run.events.assign(key + 1, events.end());
  run.moments = terminal.moments();
  run.marks = cycle.doneMarks();
  run.screensAtKeys = scripted.screensAtKeys();
  if (!run.screensAtKeys.empty()) run.lastMenu = run.screensAtKeys.back();
  return run;
}

inline std::vector<std::string> eventsOfTheJob(const ChoiceRun& run) {
  std::vector<std::string> kept;
  for (const std::string& event : run.events) {
    if (event == "handOver" || event == "takeBack" || event == "bell" || event == "keepChildOutput")
      kept.push_back(event);
  }
  return kept;
}

// The job log's messages for a job's text with its duration cut off: the
// time a command takes is the machine's, so only its form is looked at.
inline std::vector<LoggedMessage> withoutDurations(std::vector<LoggedMessage> messages) {
  static const std::regex duration(" after ([0-9]+ h )?([0-9]+ min )?[0-9]+ s$");
  for (LoggedMessage& message : messages) message.text = std::regex_replace(message.text, duration, " after T");
  return messages;
}

}  // namespace svmenu::testing
