// The job log of jobs launched from the menu: each way a job ends or is
// refused, with its start and its one message at its priority.
#include "menu/launch_job.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "menu/launch_job_fixture.h"

namespace svmenu {
namespace {

namespace fs = std::filesystem;
using testing::EnvironmentGuard;
using testing::ForwardingTerminal;
using testing::InterpreterCall;
using testing::LaunchJobTest;
using testing::LoggedMessage;
using testing::RecordingSystemLog;
using testing::runChoice;
using testing::ScriptedTerminal;
using testing::TempDirectory;
using testing::withoutDurations;
using testing::WorkingDirectoryGuard;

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

}  // namespace
}  // namespace svmenu
