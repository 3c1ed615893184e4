#include "menu/launch_job.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "base/program_end.h"
#include "console/console.h"
#include "menu/menu_cycle.h"
#include "menu/program.h"
#include "posix/posix_dos_host.h"
#include "posix/process_signals.h"
#include "support/forwarding_terminal.h"
#include "support/host_fixture.h"
#include "support/logging_interpreter.h"
#include "support/recording_system_log.h"
#include "support/scripted_terminal.h"
#include "support/settled_host.h"

namespace svmenu {
namespace {

namespace fs = std::filesystem;
using testing::EnvironmentGuard;
using testing::ForwardingTerminal;
using testing::InterpreterCall;
using testing::LoggedMessage;
using testing::RecordingSystemLog;
using testing::ScriptedTerminal;
using testing::TempDirectory;
using testing::WorkingDirectoryGuard;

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

bool blankInItsColours(const Screen& screen) {
  for (int row = 1; row <= screenRows; ++row) {
    for (int column = 1; column <= screenColumns; ++column) {
      const Cell& cell = screen.cell(row, column);
      if (cell.glyph != ' ' || cell.attribute != screen.attribute()) return false;
    }
  }
  return true;
}

bool showsLine(const Screen& screen, const std::string& line) {
  for (int row = 1; row <= screenRows; ++row) {
    std::string text = screen.rowText(row);
    text.erase(text.find_last_not_of(' ') + 1);
    if (text == line) return true;
  }
  return false;
}

TEST(JobRow, PicksTheRowByTesting1Then2Then4ElseRow3) {
  struct Case {
    std::int16_t choice;
    std::int16_t row;
    const char* copy;
    const char* tool;
  };
  const Case cases[] = {
      {1, 1, "COPY FULL.SV STARTUP.SV", "BACKUP"},   {2, 2, "COPY DAILY.SV STARTUP.SV", "BACKUP"},
      {3, 3, "COPY INCR.SV STARTUP.SV", "BACKUP"},   {4, 4, "COPY RESTORE.SV STARTUP.SV", "RESTORE"},
      {0, 3, "COPY INCR.SV STARTUP.SV", "BACKUP"},   {5, 3, "COPY INCR.SV STARTUP.SV", "BACKUP"},
      {-1, 3, "COPY INCR.SV STARTUP.SV", "BACKUP"},  {10, 3, "COPY INCR.SV STARTUP.SV", "BACKUP"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.choice);
    const MenuEntry& row = jobRow(c.choice);
    EXPECT_EQ(row.number, c.row);
    EXPECT_EQ(row.setupCopy, c.copy);
    EXPECT_EQ(row.toolCommand, c.tool);
  }
}

// A drive C with the tool directory (in lower case, as a host might have it)
// and a logging stand-in for the command interpreter named by COMSPEC.
class LaunchJobTest : public ::testing::Test {
protected:
  LaunchJobTest() {
    fs::create_directories(drive() / "savantor");
    fs::create_directories(temp_.path() / "tools");
    writeInterpreter("");
  }

  fs::path drive() const { return temp_.path() / "drive"; }
  fs::path toolDirectory() const { return fs::canonical(drive() / "savantor"); }
  fs::path interpreter() const { return temp_.path() / "tools" / "logcmd"; }
  fs::path log() const { return temp_.path() / "calls.log"; }
  void writeInterpreter(const std::string& afterLogging) {
    testing::writeLoggingInterpreter(interpreter(), log(), afterLogging);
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
ChoiceRun runChoice(const fs::path& log, std::int16_t choice,
                    const std::vector<std::vector<std::string>>& typedAfterDiscards = {},
                    const std::vector<std::string>& typedAhead = {}, SystemLog* systemLog = nullptr) {
  std::error_code ignored;
  fs::remove(log, ignored);
  std::vector<std::string> keys{std::to_string(choice)};
  keys.insert(keys.end(), typedAhead.begin(), typedAhead.end());
  ScriptedTerminal scripted(keys);
  for (const auto& batch : typedAfterDiscards) scripted.keysAfterDiscard(batch);
  // Each command leaves the cursor elsewhere, so only a clear brings it home.
  scripted.childLeavesCursorAt(Position{20, 5});
  MomentTerminal terminal(scripted);
  Console console(terminal);
  ProcessSignals signals;
  PosixDosHost host = testing::hostFromEnvironment(signals);
  NoSystemLog none;
  JobLog jobLog(systemLog != nullptr ? *systemLog : none, {"operator", "/dev/pts/3", false});
  MenuCycle cycle(console, jobLauncher(host, jobLog));
  ChoiceRun run;
  try {
    cycle.run();
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.status, 0);
  }
  run.calls = testing::readInterpreterLog(log);
  const auto& events = scripted.events();
  const auto key = std::find(events.begin(), events.end(), "key:" + std::to_string(choice));
  if (key != events.end()) run.events.assign(key + 1, events.end());
  run.moments = terminal.moments();
  run.marks = cycle.doneMarks();
  run.screensAtKeys = scripted.screensAtKeys();
  if (!run.screensAtKeys.empty()) run.lastMenu = run.screensAtKeys.back();
  return run;
}

std::vector<std::string> eventsOfTheJob(const ChoiceRun& run) {
  std::vector<std::string> kept;
  for (const std::string& event : run.events) {
    if (event == "handOver" || event == "takeBack" || event == "bell" || event == "keepChildOutput")
      kept.push_back(event);
  }
  return kept;
}

const std::vector<std::string> jobEvents{"handOver", "takeBack", "handOver", "takeBack", "bell", "bell"};

TEST_F(LaunchJobTest, EachChoiceRunsItsCopyThenItsToolInTheToolDirectory) {
  const std::pair<const char*, const char*> commands[] = {
      {"COPY FULL.SV STARTUP.SV", "BACKUP"},
      {"COPY DAILY.SV STARTUP.SV", "BACKUP"},
      {"COPY INCR.SV STARTUP.SV", "BACKUP"},
      {"COPY RESTORE.SV STARTUP.SV", "RESTORE"},
  };
  for (std::int16_t choice = 1; choice <= 4; ++choice) {
    SCOPED_TRACE(choice);
    const ChoiceRun run = runChoice(log(), choice);
    const auto& [copy, tool] = commands[choice - 1];
    ASSERT_EQ(run.calls.size(), 2u);
    EXPECT_EQ(run.calls[0].arguments, (std::vector<std::string>{"/C", copy}));
    EXPECT_EQ(run.calls[1].arguments, (std::vector<std::string>{"/C", tool}));
    for (const InterpreterCall& call : run.calls) EXPECT_EQ(call.cwd, toolDirectory().string());
    EXPECT_TRUE(fs::equivalent(fs::current_path(), toolDirectory()));  // and it stays current

    EXPECT_EQ(eventsOfTheJob(run), jobEvents);
    ASSERT_EQ(run.moments.size(), 6u);
    // The copy starts on the cycle's cleared screen at row 12; the tool on a
    // screen cleared after the copy; the bells sound over a cleared screen.
    EXPECT_TRUE(blankInItsColours(run.moments[0].screen));
    EXPECT_EQ(run.moments[0].screen.cursor(), (Position{12, 1}));
    EXPECT_TRUE(blankInItsColours(run.moments[2].screen));
    EXPECT_EQ(run.moments[2].screen.cursor(), (Position{1, 1}));
    for (const std::size_t bell : {4u, 5u}) {
      EXPECT_TRUE(blankInItsColours(run.moments[bell].screen));
      EXPECT_EQ(run.moments[bell].screen.cursor(), (Position{1, 1}));
    }
    // The menu comes back after the bells: the next pass waits for a key.
    ASSERT_FALSE(run.events.empty());
    EXPECT_EQ(run.events.back(), "end of input");

    DoneMarks expected{};
    expected[static_cast<std::size_t>(choice - 1)] = 1;
    EXPECT_EQ(run.marks, expected);
  }
}

// Keys typed ahead of the job and not read by it are thrown away when the
// tool has ended: only keys typed after that reach the menu.
TEST_F(LaunchJobTest, WhatTheToolLeftUnreadNeverReachesTheMenu) {
  const ChoiceRun run = runChoice(log(), 1, {{"3"}}, {"4", "5"});
  ASSERT_EQ(run.calls.size(), 4u);
  EXPECT_EQ(run.calls[1].arguments.at(1), "BACKUP");
  EXPECT_EQ(run.calls[2].arguments.at(1), "COPY INCR.SV STARTUP.SV");
  EXPECT_EQ(run.marks, (DoneMarks{1, 0, 1, 0}));
  // One discard after each tool, none after the copies.
  EXPECT_EQ(std::count(run.events.begin(), run.events.end(), "discard"), 2);
}

// A tool whose command ends with a status other than 0 keeps its messages in
// view with the status under them; the bells sound at once, a key brings the
// menu back, and the mark says the job was launched.
TEST_F(LaunchJobTest, AToolThatFailsKeepsItsMessagesInViewWithItsStatus) {
  const struct {
    const char* ending;
    const char* line;
  } cases[] = {
      {"case \"$2\" in BACKUP|RESTORE) exit 1;; esac", "The tool ended with status 1."},
      {"case \"$2\" in BACKUP|RESTORE) exit 4;; esac", "The tool ended with status 4."},
      {"case \"$2\" in BACKUP|RESTORE) kill -KILL $$;; esac", "The tool ended with status 137."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ending);
    writeInterpreter(c.ending);
    for (const std::int16_t choice : {std::int16_t{1}, std::int16_t{4}}) {
      SCOPED_TRACE(choice);
      // "x" comes after the tool and dismisses the line; "2" came with it and
      // is thrown away.
      const ChoiceRun run = runChoice(log(), choice, {{"x", "2"}});
      EXPECT_EQ(run.calls.size(), 2u);
      EXPECT_EQ(eventsOfTheJob(run), (std::vector<std::string>{"handOver", "takeBack", "handOver", "takeBack",
                                                               "keepChildOutput", "bell", "bell"}));
      // The tool left the cursor at row 20, column 5: the line stands from
      // column 1 of the next row, in the job's colours, over the tool's
      // screen, which is not cleared; the bells sound with it in view.
      ASSERT_EQ(run.screensAtKeys.size(), 3u);
      const Screen& waiting = run.screensAtKeys[1];
      const std::string line = c.line;
      EXPECT_EQ(waiting.rowText(21).substr(0, line.size() + 1), line + " ");
      for (int row = 1; row <= screenRows; ++row) {
        if (row != 21) {
          EXPECT_EQ(waiting.rowText(row), std::string(screenColumns, ' ')) << row;
        }
      }
      EXPECT_EQ(waiting.cell(21, 1).attribute, attributeOf(7, 1));
      ASSERT_GE(run.moments.size(), 2u);
      for (const auto& moment : {run.moments[run.moments.size() - 2], run.moments.back()}) {
        EXPECT_EQ(moment.event, "bell");
        EXPECT_EQ(moment.screen.rowText(21).substr(0, line.size()), line);
      }
      // The menu after the key, with the mark; the "2" ran nothing.
      EXPECT_EQ(run.marks[static_cast<std::size_t>(choice - 1)], 1);
      EXPECT_EQ(run.marks[1], choice == 2 ? 1 : 0);
      EXPECT_EQ(run.lastMenu.cell(9 + 2 * (choice - 1), 14), (Cell{251, attributeOf(7, 4)}));
      ASSERT_FALSE(run.events.empty());
      EXPECT_EQ(run.events.back(), "end of input");
    }
  }
}

// Another job runs in the tool directory (it holds the directory's
// lock): this job copies and runs nothing, says so from row 12, and a key
// brings the menu back without a mark or bells. Once the lock is free, the
// same choice runs.
TEST_F(LaunchJobTest, AJobIsRefusedWhileAnotherMenuHoldsTheToolDirectory) {
  {
    const int held = ::open(toolDirectory().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    const ChoiceRun run = runChoice(log(), 4, {}, {"x", "1"});
    ::close(held);
    EXPECT_TRUE(run.calls.empty());
    EXPECT_FALSE(fs::exists(toolDirectory() / "STARTUP.SV"));
    EXPECT_TRUE(eventsOfTheJob(run).empty());
    ASSERT_EQ(run.screensAtKeys.size(), 3u);
    const Screen& waiting = run.screensAtKeys[1];
    EXPECT_EQ(waiting.rowText(12).substr(0, lockTakenLine.size()), lockTakenLine);
    for (int row = 1; row <= screenRows; ++row) {
      if (row != 12) {
        EXPECT_EQ(waiting.rowText(row), std::string(screenColumns, ' ')) << row;
      }
    }
    EXPECT_EQ(waiting.cell(12, 1).attribute, attributeOf(7, 1));
    // "x" dismissed the line, and the "1" that came with it was thrown away.
    EXPECT_EQ(run.marks, DoneMarks{});
    EXPECT_EQ(run.events.back(), "end of input");
  }
  const ChoiceRun run = runChoice(log(), 4);
  EXPECT_EQ(run.calls.size(), 2u);
  EXPECT_EQ(run.marks, (DoneMarks{0, 0, 0, 1}));
}

// The lock is held from before the setup copy until the tool has ended, and
// is free again after the job, whatever the tool's status.
TEST_F(LaunchJobTest, TheLockIsHeldFromTheCopyToTheToolsEnd) {
  for (const char* status : {"0", "3"}) {
    SCOPED_TRACE(status);
    // flock(1) on the current directory (the tool's) without waiting: 1 while
    // another holds it.
    writeInterpreter("flock -n . true; echo \"lock $?\" >> '" + log().string() + "'; case \"$2\" in BACKUP) exit " +
                     status + ";; esac");
    const ChoiceRun run = runChoice(log(), 1, {{"x"}});
    const auto lines = testing::readLines(log());
    std::vector<std::string> locks;
    for (const std::string& line : lines)
      if (line.starts_with("lock ")) locks.push_back(line);
    EXPECT_EQ(locks, (std::vector<std::string>{"lock 1", "lock 1"}));
    const int fd = ::open(toolDirectory().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    ::close(fd);
  }
}

// A setup copy that did not end with status 0 has not put the setup in
// place: the tool is not started, the copy's report stays in view with one
// line under it until a key comes, and the choice gets no mark.
TEST_F(LaunchJobTest, ASetupCopyThatFailedNeverStartsTheTool) {
  const char* endings[] = {
      "case \"$2\" in COPY*) exit 1;; esac",
      "case \"$2\" in COPY*) exit 255;; esac",
      "case \"$2\" in COPY*) kill -KILL $$;; esac",
  };
  for (const char* ending : endings) {
    SCOPED_TRACE(ending);
    writeInterpreter(ending);
    for (const std::int16_t choice : {std::int16_t{1}, std::int16_t{4}}) {
      SCOPED_TRACE(choice);
      // The key typed after the copy dismisses the line; the "2" typed ahead
      // of the job is thrown away when the copy has failed, and the "3" that
      // came with the key too.
      const ChoiceRun run = runChoice(log(), choice, {{"x", "3"}}, {"2"});
      ASSERT_EQ(run.calls.size(), 1u);
      EXPECT_EQ(run.calls[0].arguments.at(1), jobRow(choice).setupCopy);
      EXPECT_EQ(eventsOfTheJob(run), (std::vector<std::string>{"handOver", "takeBack", "keepChildOutput"}));
      // The copy left the cursor at row 20, column 5: the line stands under
      // its report, from column 1 of the next row, in the job's colours, and
      // nothing else of the screen is drawn over the report.
      ASSERT_EQ(run.screensAtKeys.size(), 3u);
      const Screen& waiting = run.screensAtKeys[1];
      EXPECT_EQ(waiting.rowText(21).substr(0, setupFailedLine.size()), setupFailedLine);
      for (int row = 1; row <= screenRows; ++row) {
        if (row == 21) continue;
        EXPECT_EQ(waiting.rowText(row), std::string(screenColumns, ' ')) << row;
      }
      EXPECT_EQ(waiting.cell(21, 1).attribute, attributeOf(7, 1));
      EXPECT_EQ(waiting.cursor(), (Position{22, 1}));
      // After that key the menu is back, with no mark.
      EXPECT_EQ(run.marks, DoneMarks{});
      EXPECT_EQ(run.lastMenu.cell(9 + 2 * (choice - 1), 14).glyph, ' ');
      ASSERT_FALSE(run.events.empty());
      EXPECT_EQ(run.events.back(), "end of input");
    }
  }
}

// A copy that succeeds after one that failed lets the next choice run whole.
TEST_F(LaunchJobTest, TheNextChoiceRunsAfterAFailedSetupCopy) {
  const fs::path failOnce = temp_.path() / "failed-once";
  writeInterpreter("case \"$2\" in COPY*) [ -e '" + failOnce.string() + "' ] || { : > '" + failOnce.string() +
                   "'; exit 1; };; esac");
  const ChoiceRun run = runChoice(log(), 1, {{"x"}, {"2"}});
  ASSERT_EQ(run.calls.size(), 3u);
  EXPECT_EQ(run.calls[0].arguments.at(1), "COPY FULL.SV STARTUP.SV");
  EXPECT_EQ(run.calls[1].arguments.at(1), "COPY DAILY.SV STARTUP.SV");
  EXPECT_EQ(run.calls[2].arguments.at(1), "BACKUP");
  EXPECT_EQ(run.marks, (DoneMarks{0, 1, 0, 0}));
}

// The job log's messages for a job's text with its duration cut off: the
// time a command takes is the machine's, so only its form is looked at.
std::vector<LoggedMessage> withoutDurations(std::vector<LoggedMessage> messages) {
  static const std::regex duration(" after ([0-9]+ h )?([0-9]+ min )?[0-9]+ s$");
  for (LoggedMessage& message : messages) message.text = std::regex_replace(message.text, duration, " after T");
  return messages;
}

// Each way a job can end or be refused, as the job log has it: a start once
// the lock is held, then one message for the end, at its priority.
TEST_F(LaunchJobTest, EachWayAJobEndsOrIsRefusedGoesToTheJobLog) {
  const std::string dir = toolDirectory().string();
  struct Case {
    const char* name;
    const char* ending;  // the interpreter's, after logging
    std::int16_t choice;
    bool lockHeld;
    std::vector<LoggedMessage> messages;
  };
  const Case cases[] = {
      {"tool ends with 0", "", 1, false,
       {{LogPriority::info, "job 1 (FULL backup) started by operator on /dev/pts/3 in " + dir},
        {LogPriority::info, "job 1 (FULL backup): BACKUP ended with status 0 after T"}}},
      {"tool ends with 4", "case \"$2\" in BACKUP) exit 4;; esac", 2, false,
       {{LogPriority::info, "job 2 (DAILY backup) started by operator on /dev/pts/3 in " + dir},
        {LogPriority::warning, "job 2 (DAILY backup): BACKUP ended with status 4 after T"}}},
      {"tool killed", "case \"$2\" in RESTORE) kill -KILL $$;; esac", 4, false,
       {{LogPriority::info, "job 4 (RESTORE) started by operator on /dev/pts/3 in " + dir},
        {LogPriority::warning, "job 4 (RESTORE): RESTORE ended with status 137 after T"}}},
      {"setup copy fails", "case \"$2\" in COPY*) exit 1;; esac", 3, false,
       {{LogPriority::info, "job 3 (INCREMENTAL backup) started by operator on /dev/pts/3 in " + dir},
        {LogPriority::warning, "job 3 (INCREMENTAL backup): the setup copy COPY INCR.SV STARTUP.SV ended with status "
                               "1: INCR.SV is not in " + dir + "; the tool was not started"}}},
      // The holder of the lock is this test's process.
      {"another menu holds the lock", "", 4, true,
       {{LogPriority::warning, "job 4 (RESTORE): not started, another job is running in " + dir + " (held by pid " +
                                   std::to_string(::getpid()) + ")"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeInterpreter(c.ending);
    int held = -1;
    if (c.lockHeld) {
      held = ::open(toolDirectory().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      ASSERT_GE(held, 0);
      ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    }
    RecordingSystemLog recorded;
    runChoice(log(), c.choice, {{"x"}}, {}, &recorded);
    if (held >= 0) ::close(held);
    EXPECT_EQ(withoutDurations(recorded.messages), c.messages);
  }
}

// The real host, but one on which the account could change one of the tool's
// files (as at a login whose tool directory is not the administrator's), or
// another account could (`openToOthers` says why, as for root's jobs).
class ChangeableFilesHost final : public DosHost {
public:
  ChangeableFilesHost(ProcessSignals& signals, std::string file, std::string openToOthers = {})
      : host_(testing::hostFromEnvironment(signals)),
        file_(openToOthers.empty() ? UnsafeToolFile{UnsafeToolFile::Changer::thisAccount, std::move(file)}
                                   : UnsafeToolFile{UnsafeToolFile::Changer::anotherAccount, std::move(file),
                                                    std::move(openToOthers)}) {}
  void changeDirectory(std::string_view dosPath) override { host_.changeDirectory(dosPath); }
  std::string currentDirectoryPath() override { return host_.currentDirectoryPath(); }
  DirectoryLock lockCurrentDirectory() override { return host_.lockCurrentDirectory(); }
  DirectoryLock waitForCurrentDirectoryLock(std::optional<std::chrono::seconds> atMost) override {
    return host_.waitForCurrentDirectoryLock(atMost);
  }
  std::optional<UnsafeToolFile> unsafeToolFile(std::string_view) override { return file_; }
  int runCommand(Console& console, std::string_view command) override { return host_.runCommand(console, command); }

private:
  PosixDosHost host_;
  UnsafeToolFile file_;
};

// Launches job `choice` as the menu does, from row 12 of a white-on-blue
// screen, on a host that must refuse it (the keys: the choice, then one for
// the line that waits). Checks that it says so and copied, ran and rang
// nothing; gives the screens at each key read.
std::vector<Screen> launchRefusedJob(DosHost& host, JobLog& jobLog, std::int16_t choice, const fs::path& log,
                                     const fs::path& toolDirectory) {
  ScriptedTerminal terminal({std::to_string(choice), "x"});
  terminal.keysAfterDiscard({});
  Console console(terminal);
  console.setColors(7, 1);
  console.clearScreen();
  console.locate(12, 1);
  EXPECT_FALSE(launchJobFromMenu(console, host, choice, jobLog));
  EXPECT_FALSE(fs::exists(log));
  EXPECT_FALSE(fs::exists(toolDirectory / "STARTUP.SV"));
  EXPECT_EQ(terminal.bells(), 0);
  return terminal.screensAtKeys();
}

// A job whose files the account can change copies and runs nothing: its line
// from row 12 until a key, no mark, no bell, and the refusal in the job log
// with the file (its control characters escaped).
TEST_F(LaunchJobTest, AJobWhoseFilesTheAccountCanChangeIsRefusedAndLogged) {
  const std::string dir = toolDirectory().string();
  ProcessSignals signals;
  ChangeableFilesHost host(signals, dir + "/BACKUP\x1b[2J");
  RecordingSystemLog recorded;
  JobLog jobLog(recorded, {"operator", "/dev/pts/3", true});
  const std::vector<Screen> screens = launchRefusedJob(host, jobLog, 1, log(), toolDirectory());
  ASSERT_FALSE(screens.empty());
  const Screen& waiting = screens.front();
  EXPECT_EQ(waiting.rowText(12), std::string(changeableFilesLine) + std::string(80 - changeableFilesLine.size(), ' '));
  EXPECT_EQ(waiting.rowText(13), std::string(80, ' '));
  EXPECT_EQ(waiting.cell(12, 1).attribute, attributeOf(7, 1));
  EXPECT_EQ(recorded.messages,
            (std::vector<LoggedMessage>{{LogPriority::warning,
                                         "job 1 (FULL backup): not started, this account can change the tool's files in " +
                                             dir + " (" + dir + "/BACKUP\\x1b[2J)"}}));
}

// Root's job whose file another account could change: nothing run, a line
// that says so (not that this account could), and the log names the file
// and why.
TEST_F(LaunchJobTest, ARootJobWhoseFilesAnotherAccountCouldChangeIsRefusedAndLogged) {
  const std::string dir = toolDirectory().string();
  ProcessSignals signals;
  ChangeableFilesHost host(signals, dir + "/BACKUP", "owned by another account");
  RecordingSystemLog recorded;
  JobLog jobLog(recorded, {"root", "/dev/pts/3", false});
  const std::vector<Screen> screens = launchRefusedJob(host, jobLog, 4, log(), toolDirectory());
  ASSERT_FALSE(screens.empty());
  const Screen& waiting = screens.front();
  EXPECT_EQ(waiting.rowText(12),
            "The job was not started: another account can change files in C:\\SAVANTOR." + std::string(7, ' '));
  EXPECT_EQ(recorded.messages,
            (std::vector<LoggedMessage>{{LogPriority::warning,
                                         "job 4 (RESTORE): not started, another account could change the tool's files "
                                         "in " + dir + " (" + dir + "/BACKUP: owned by another account)"}}));
}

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

struct ProgramRun {
  int status;
  Screen screen;
  std::vector<std::string> events;
};

ProgramRun runProgramWithKey(const std::string& key, SystemLog* systemLog = nullptr) {
  ScriptedTerminal terminal({key}, false);
  Console console(terminal);
  ProcessSignals signals;
  PosixDosHost host = testing::hostFromEnvironment(signals);
  NoSystemLog none;
  JobLog jobLog(systemLog != nullptr ? *systemLog : none, {"operator", "/dev/pts/3", false});
  const int status = runProgram(console, jobLauncher(host, jobLog), jobLog);
  return {status, console.screen(), terminal.events()};
}

TEST_F(LaunchJobTest, AMissingToolDirectoryEndsTheRunBeforeAnyCommand) {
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
  testing::writeFile(drive() / "SAVANTOR", "not a directory");
  const ProgramRun run = runProgramWithKey("2");
  EXPECT_EQ(run.status, 1);
  EXPECT_FALSE(fs::exists(log()));
  EXPECT_TRUE(showsLine(run.screen, "Path not found in module SVMENU   at address 0C04:0001"));
}

TEST_F(LaunchJobTest, AnInterpreterThatIsMissingEndsTheRun) {
  EnvironmentGuard missing("COMSPEC", (temp_.path() / "tools" / "missing").string());
  const ProgramRun run = runProgramWithKey("3");
  EXPECT_EQ(run.status, 1);
  EXPECT_FALSE(fs::exists(log()));
  EXPECT_TRUE(showsLine(run.screen, "Illegal function call in module SVMENU   at address 0C04:0003"));
  // The terminal was taken back before the report was written.
  const auto handOver = std::find(run.events.begin(), run.events.end(), "handOver");
  ASSERT_NE(handOver, run.events.end());
  EXPECT_EQ(*(handOver + 1), "takeBack");
  EXPECT_EQ(run.events.back(), "finish");
}

}  // namespace
}  // namespace svmenu
