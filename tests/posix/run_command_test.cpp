#include "posix/run_command.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>

#include "base/fatal_error.h"
#include "base/program_end.h"
#include "console/console.h"
#include "posix/process_signals.h"
#include "posix/start_failure.h"
#include "support/fatal_expectation.h"
#include "support/host_fixture.h"
#include "support/logging_interpreter.h"
#include "support/scripted_terminal.h"
#include "support/settled_host.h"

namespace svmenu {
namespace {

namespace fs = std::filesystem;
using testing::EnvironmentGuard;
using testing::EnvironmentList;
using testing::InterpreterCall;
using testing::readInterpreterLog;
using testing::runFromEnvironment;
using testing::ScriptedTerminal;
using testing::signalBit;
using testing::TempDirectory;
using testing::WorkingDirectoryGuard;
using testing::writeLoggingInterpreter;

// Runs the command as the program would, with the process's signals owned
// for the run: no terminal here owns them.
class RunCommandTest : public ::testing::Test {
protected:
  RunCommandTest() : console_(terminal_) {
    fs::create_directories(tools());
    writeLoggingInterpreter(interpreter(), log());
  }

  fs::path tools() const { return temp_.path() / "tools"; }
  fs::path interpreter() const { return tools() / "logcmd"; }
  fs::path log() const { return temp_.path() / "calls.log"; }
  std::vector<InterpreterCall> calls() const { return readInterpreterLog(log()); }
  // The interpreter with `afterLogging` run after its record.
  void interpreterDoes(const std::string& afterLogging) { writeLoggingInterpreter(interpreter(), log(), afterLogging); }

  // The terminal's events of the kinds a child's run makes.
  std::vector<std::string> terminalEvents() const {
    std::vector<std::string> kept;
    for (const std::string& event : terminal_.events()) {
      if (event == "handOver" || event == "takeBack") kept.push_back(event);
    }
    return kept;
  }

  // Expects the command to fail with the message at the place.
  void expectFailure(std::string_view command, ErrorMessage message, Place place) {
    EXPECT_TRUE(testing::failsWith([&] { runFromEnvironment(console_, command); }, message, place)) << command;
  }

  TempDirectory temp_;
  WorkingDirectoryGuard cwd_;
  EnvironmentGuard comspec_{"COMSPEC", interpreter().string()};
  ScriptedTerminal terminal_;
  Console console_;
};

TEST_F(RunCommandTest, RunsTheInterpreterWithSlashCAndTheLineUnchanged) {
  fs::current_path(tools());
  runFromEnvironment(console_, "COPY  INCR.SV STARTUP.SV ; $(x) * \"q\"");
  const auto made = calls();
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(made[0].cwd, fs::canonical(tools()).string());
  EXPECT_EQ(made[0].arguments, (std::vector<std::string>{"/C", "COPY  INCR.SV STARTUP.SV ; $(x) * \"q\""}));
  EXPECT_EQ(terminalEvents(), (std::vector<std::string>{"handOver", "takeBack"}));
}

TEST_F(RunCommandTest, TheCommandTailHoldsAtMost124Characters) {
  runFromEnvironment(console_, std::string(124, 'A'));
  ASSERT_EQ(calls().size(), 1u);
  EXPECT_EQ(calls()[0].arguments.at(1), std::string(124, 'A'));

  expectFailure(std::string(125, 'A'), ErrorMessage::illegalFunctionCall, Place::commandTail);
  EXPECT_EQ(calls().size(), 1u);
  EXPECT_EQ(terminalEvents(), (std::vector<std::string>{"handOver", "takeBack"}));
}

// Where the command left the cursor is the console's cursor afterwards; on
// row 25 a line end follows (rows 1 to 24 scroll, the cursor to row 24). A
// terminal that does not say leaves the console's cursor where it was.
TEST_F(RunCommandTest, TheCursorIsWhereTheCommandLeftIt) {
  struct Case {
    std::optional<Position> reported;
    Position cursor;
    int markRow;  // where the row-2 mark stands afterwards
  };
  const Case cases[] = {
      {Position{20, 5}, Position{20, 5}, 2},
      {Position{24, 80}, Position{24, 80}, 2},
      {Position{25, 7}, Position{24, 1}, 1},
      {std::nullopt, Position{12, 1}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reported ? std::to_string(c.reported->row) + "," + std::to_string(c.reported->column) : "none");
    ScriptedTerminal terminal;
    terminal.childLeavesCursorAt(c.reported);
    Console console(terminal);
    console.locate(2, 1);
    console.write("mark");
    console.locate(12, 1);
    runFromEnvironment(console, "COPY FULL.SV STARTUP.SV");
    // Asked for when an operation needs it.
    EXPECT_EQ(console.cursorColumn(), c.cursor.column);
    EXPECT_EQ(console.screen().cursor(), c.cursor);
    EXPECT_EQ(console.screen().rowText(c.markRow).substr(0, 4), "mark");
  }
}

// Asking the terminal where the cursor is reads input (keys typed ahead for
// the next command among it), so it is asked only when something needs the
// cursor before a clear makes it moot; and once only.
TEST_F(RunCommandTest, WhereTheCommandLeftTheCursorIsAskedOnlyWhenNeeded) {
  struct Case {
    const char* name;
    std::function<void(Console&)> after;
    int questions;
  };
  const Case cases[] = {
      {"clear", [](Console& console) { console.clearScreen(); console.write("x"); console.waitKey(); }, 0},
      {"colours, then clear", [](Console& console) { console.setColors(7, 1); console.clearScreen(); }, 0},
      {"another command", [](Console& console) { runFromEnvironment(console, "BACKUP"); console.clearScreen(); }, 1},
      {"write", [](Console& console) { console.write("x"); console.write("y"); }, 1},
      {"locate", [](Console& console) { console.locate(3, 3); }, 1},
      {"key", [](Console& console) { console.waitKey(); }, 1},
      {"bell", [](Console& console) { console.beep(); }, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedTerminal terminal({"k"});
    terminal.childLeavesCursorAt(Position{20, 5});
    Console console(terminal);
    runFromEnvironment(console, "COPY FULL.SV STARTUP.SV");
    c.after(console);
    const auto& events = terminal.events();
    EXPECT_EQ(std::count(events.begin(), events.end(), "cursorPosition"), c.questions);
  }
}

TEST_F(RunCommandTest, TheExitStatusIsIgnored) {
  for (const char* ending : {"exit 1", "exit 255", "kill -KILL $$"}) {
    SCOPED_TRACE(ending);
    interpreterDoes(ending);
    runFromEnvironment(console_, "BACKUP");
  }
  EXPECT_EQ(calls().size(), 3u);
}

TEST_F(RunCommandTest, AnInterpreterThatCannotStartIsAnIllegalFunctionCall) {
  testing::writeFile(tools() / "notexec", "#!/bin/sh\n");
  testing::writeExecutable(tools() / "noformat", "plain words, no program\n");
  testing::writeExecutable(tools() / "badinterp", "#!/no/such/shell\n");
  for (const fs::path& comspec : {tools() / "missing", tools() / "notexec", tools() / "noformat",
                                  tools() / "badinterp", tools(), fs::path()}) {
    SCOPED_TRACE(comspec);
    EnvironmentGuard value("COMSPEC", comspec.string());
    expectFailure("BACKUP", ErrorMessage::illegalFunctionCall, Place::startInterpreter);
  }
  EXPECT_TRUE(calls().empty());
  // The terminal was taken back each time.
  const auto events = terminalEvents();
  EXPECT_EQ(std::count(events.begin(), events.end(), "handOver"), std::count(events.begin(), events.end(), "takeBack"));
}

// The host's side of an interpreter that cannot be started: its path,
// where the setting came from, and the host's reason.
TEST_F(RunCommandTest, AnInterpreterThatCannotStartIsNamedWithItsSetting) {
  EnvironmentGuard drive("SVMENU_DRIVE_C", temp_.path().string());
  const std::string missing = (tools() / "missing").string();
  const std::string root = temp_.path().string();
  const std::pair<std::string, std::string> cases[] = {
      {missing, "the interpreter " + missing + " (from COMSPEC in the environment): No such file or directory"},
      {"C:\\TOOLS\\MISSING", "the interpreter C:\\TOOLS\\MISSING is " + root +
                                   "/tools/MISSING (from COMSPEC in the environment, drive C: from SVMENU_DRIVE_C in "
                                   "the environment): No such file or directory"},
      {"D:\\TOOLS\\LOGCMD", "the interpreter D:\\TOOLS\\LOGCMD (from COMSPEC in the environment, drive C: from "
                              "SVMENU_DRIVE_C in the environment): drive D: is not mapped"},
  };
  for (const auto& [comspec, detail] : cases) {
    SCOPED_TRACE(comspec);
    EnvironmentGuard value("COMSPEC", comspec);
    try {
      runFromEnvironment(console_, "BACKUP");
      ADD_FAILURE() << "did not fail";
    } catch (const FatalError& error) {
      EXPECT_EQ(error.place(), Place::startInterpreter);
      EXPECT_EQ(error.hostDetail(), detail);
    }
  }
}

TEST_F(RunCommandTest, ADosComspecIsMappedOnDriveC) {
  EnvironmentGuard drive("SVMENU_DRIVE_C", temp_.path().string());
  {
    EnvironmentGuard value("COMSPEC", "C:\\TOOLS\\LOGCMD");
    runFromEnvironment(console_, "DIR");
  }
  {
    EnvironmentGuard value("COMSPEC", "\\tools\\logcmd");
    runFromEnvironment(console_, "DIR");
  }
  EXPECT_EQ(calls().size(), 2u);
  for (const char* dos : {"C:\\TOOLS\\MISSING", "D:\\TOOLS\\LOGCMD", "C:\\TOOLS"}) {
    SCOPED_TRACE(dos);
    EnvironmentGuard value("COMSPEC", dos);
    expectFailure("DIR", ErrorMessage::illegalFunctionCall, Place::startInterpreter);
  }
  EXPECT_EQ(calls().size(), 2u);
}

TEST_F(RunCommandTest, TheFirstComspecEntryCountsAndTheChildGetsTheEnvironment) {
  const std::string good = "COMSPEC=" + interpreter().string();
  const std::string missing = "COMSPEC=" + (tools() / "missing").string();
  {
    EnvironmentList list({"comspec=" + (tools() / "missing").string(), good, missing, "SVMENU_PROBE=seen"});
    runFromEnvironment(console_, "DIR");
  }
  ASSERT_EQ(calls().size(), 1u);
  EXPECT_EQ(calls()[0].probe, "seen");
  {
    EnvironmentList list({missing, good});
    expectFailure("DIR", ErrorMessage::illegalFunctionCall, Place::startInterpreter);
  }
}

// The terminal side blocks and catches signals of its own; none of that may
// reach the command, and Ctrl+C must reach the command, not the menu.
void countSignal(int) {}

TEST_F(RunCommandTest, TheChildStartsWithDefaultSignalsWhileTheMenuIgnoresInterrupts) {
  testing::SignalActionGuard interrupt(SIGINT, countSignal);
  testing::SignalActionGuard quit(SIGQUIT, SIG_DFL);
  testing::SignalActionGuard pipe(SIGPIPE, SIG_IGN);
  testing::SignalActionGuard hangup(SIGHUP, SIG_IGN);
  testing::SignalMaskGuard blocked({SIGINT, SIGTERM, SIGWINCH, SIGCHLD, SIGTSTP});
  sigset_t maskBefore;
  ::sigprocmask(SIG_SETMASK, nullptr, &maskBefore);

  runFromEnvironment(console_, "BACKUP");

  const auto made = calls();
  ASSERT_EQ(made.size(), 1u);
  // glibc leaves its own two reserved signals (32 and 33, below SIGRTMIN,
  // which no program can use) ignored in every posix_spawn child.
  std::uint64_t reserved = 0;
  for (int signal = 32; signal < SIGRTMIN; ++signal) reserved |= signalBit(signal);
  EXPECT_EQ(made[0].ignored & ~reserved, 0u) << std::hex << made[0].ignored;
  EXPECT_EQ(made[0].blocked, 0u) << std::hex << made[0].blocked;
  EXPECT_NE(made[0].parentIgnored & signalBit(SIGINT), 0u);
  EXPECT_NE(made[0].parentIgnored & signalBit(SIGQUIT), 0u);

  // Everything is back as it was.
  struct sigaction now {};
  ::sigaction(SIGINT, nullptr, &now);
  EXPECT_EQ(now.sa_handler, countSignal);
  ::sigaction(SIGQUIT, nullptr, &now);
  EXPECT_EQ(now.sa_handler, SIG_DFL);
  ::sigaction(SIGTSTP, nullptr, &now);
  EXPECT_EQ(now.sa_handler, SIG_DFL);
  sigset_t maskAfter;
  ::sigprocmask(SIG_SETMASK, nullptr, &maskAfter);
  for (int signal = 1; signal < 32; ++signal) {
    EXPECT_EQ(sigismember(&maskAfter, signal), sigismember(&maskBefore, signal)) << signal;
  }
}

int interruptions = 0;
void countInterruption(int) { ++interruptions; }

TEST_F(RunCommandTest, AnInterruptedWaitGoesOnUntilTheChildHasEnded) {
  struct sigaction action {};
  action.sa_handler = countInterruption;  // no SA_RESTART: waitpid fails with EINTR
  sigemptyset(&action.sa_mask);
  struct sigaction old {};
  ::sigaction(SIGUSR1, &action, &old);
  interruptions = 0;
  interpreterDoes("kill -USR1 $PPID; sleep 0.2; echo ended >> '" + log().string() + "'");
  runFromEnvironment(console_, "BACKUP");
  ::sigaction(SIGUSR1, &old, nullptr);
  EXPECT_GE(interruptions, 1);
  const auto lines = testing::readLines(log());
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "ended");
}

// A SIGTERM or SIGHUP while the command runs: the menu waits for the command
// and then ends with 128 + n instead of going on.
int terminations = 0;
void countTermination(int) { ++terminations; }

TEST_F(RunCommandTest, ATerminatingSignalDuringTheCommandEndsTheProgramAfterIt) {
  for (const int signal : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    testing::SignalActionGuard handler(signal, countTermination);
    terminations = 0;
    interpreterDoes("kill -" + std::to_string(signal) + " $PPID; sleep 0.2; echo ended >> '" + log().string() +
                    "'");
    try {
      runFromEnvironment(console_, "BACKUP");
      ADD_FAILURE() << "the program went on";
    } catch (const ProgramEnd& end) {
      EXPECT_EQ(end.status, 128 + signal);
    }
    EXPECT_EQ(testing::readLines(log()).back(), "ended");
    EXPECT_EQ(terminations, 0);  // taken, not left for later
    sigset_t pending;
    ::sigpending(&pending);
    EXPECT_FALSE(sigismember(&pending, signal));
  }
  EXPECT_EQ(terminalEvents(), (std::vector<std::string>{"handOver", "takeBack", "handOver", "takeBack"}));
}

TEST_F(RunCommandTest, ATerminatingSignalAlreadyPendingStartsNothing) {
  testing::SignalMaskGuard blocked({SIGTERM});
  ::raise(SIGTERM);
  try {
    runFromEnvironment(console_, "BACKUP");
    ADD_FAILURE() << "the program went on";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.status, 128 + SIGTERM);
  }
  EXPECT_TRUE(calls().empty());
  EXPECT_TRUE(terminalEvents().empty());
  sigset_t pending;
  ::sigpending(&pending);
  EXPECT_FALSE(sigismember(&pending, SIGTERM));
}

// Ctrl+Z while the command runs stops the whole job, the menu with it, even
// though the menu's terminal side holds SIGTSTP back for itself; a SIGCONT
// to the job lets both go on.
TEST_F(RunCommandTest, AStopOfTheJobStopsTheMenuToo) {
  interpreterDoes("kill -TSTP 0; echo resumed >> '" + log().string() + "'");
  const pid_t menu = ::fork();
  if (menu == 0) {
    ::setpgid(0, 0);
    ::alarm(60);  // never hang the test run
    struct sigaction catchStop {};
    catchStop.sa_handler = countSignal;
    sigemptyset(&catchStop.sa_mask);
    ::sigaction(SIGTSTP, &catchStop, nullptr);
    sigset_t block;
    sigemptyset(&block);
    sigaddset(&block, SIGTSTP);
    ::sigprocmask(SIG_BLOCK, &block, nullptr);
    try {
      runFromEnvironment(console_, "BACKUP");
    } catch (...) {
      ::_exit(2);
    }
    ::_exit(0);
  }
  ASSERT_GT(menu, 0);
  ::setpgid(menu, menu);
  int status = 0;
  ASSERT_EQ(::waitpid(menu, &status, WUNTRACED), menu);
  ASSERT_TRUE(WIFSTOPPED(status)) << "status " << status;
  ::kill(-menu, SIGCONT);
  ASSERT_EQ(::waitpid(menu, &status, 0), menu);
  ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(testing::readLines(log()).back(), "resumed");
}

TEST(StartFailureMessage, ShortageIsOutOfMemoryAndAnythingElseAnIllegalFunctionCall) {
  const std::pair<int, ErrorMessage> cases[] = {
      {ENOMEM, ErrorMessage::outOfMemory},         {EAGAIN, ErrorMessage::outOfMemory},
      {ENOENT, ErrorMessage::illegalFunctionCall}, {EACCES, ErrorMessage::illegalFunctionCall},
      {ENOEXEC, ErrorMessage::illegalFunctionCall}, {E2BIG, ErrorMessage::illegalFunctionCall},
      {ETXTBSY, ErrorMessage::illegalFunctionCall},
  };
  for (const auto& [error, message] : cases) EXPECT_EQ(startFailureMessage(startFailureOf(error)), message) << error;
}

// With no process left to this user the interpreter cannot start: the
// host's EAGAIN is DOS's "Out of memory".
TEST_F(RunCommandTest, NoProcessesLeftIsOutOfMemory) {
  const int result = testing::runUnprivileged([this] {
    const rlimit none{0, 0};
    if (::setrlimit(RLIMIT_NPROC, &none) != 0) return 10;
    try {
      runFromEnvironment(console_, "BACKUP");
      return 1;
    } catch (const FatalError& error) {
      if (error.place() != Place::startInterpreter) return 2;
      return error.message() == ErrorMessage::outOfMemory ? 0 : 3;
    }
  });
  EXPECT_EQ(result, 0);
}

}  // namespace
}  // namespace svmenu
