// A job launched from the menu that is refused: while another menu holds the
// tool directory's lock (and the lock's span when it is free), and when the
// account, or another one for root, could change the tool's files.
#include "menu/launch_job.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "menu/launch_job_fixture.h"

namespace svmenu {
namespace {

namespace fs = std::filesystem;
using testing::ChoiceRun;
using testing::EnvironmentGuard;
using testing::eventsOfTheJob;
using testing::ForwardingTerminal;
using testing::InterpreterCall;
using testing::LaunchJobTest;
using testing::LoggedMessage;
using testing::RecordingSystemLog;
using testing::runChoice;
using testing::ScriptedTerminal;
using testing::TempDirectory;
using testing::WorkingDirectoryGuard;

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

}  // namespace
}  // namespace svmenu
