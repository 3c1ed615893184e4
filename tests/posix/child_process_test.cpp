#include "posix/child_process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "posix/environment.h"
#include "support/host_fixture.h"

namespace svmenu {
namespace {

using testing::TempDirectory;

TEST(ChildProcess, WaitGivesTheStatusAndAChildIsAlwaysWaitedFor) {
  pid_t id = -1;
  {
    auto started = ChildProcess::start("/bin/sh", {"sh", "-c", "exit 7"}, environmentEntries());
    ASSERT_TRUE(started.child);
    EXPECT_EQ(WEXITSTATUS(started.child->wait()), 7);
    EXPECT_EQ(WEXITSTATUS(started.child->wait()), 7);
  }
  {
    auto started = ChildProcess::start("/bin/sh", {"sh", "-c", "exit 3"}, environmentEntries());
    ASSERT_TRUE(started.child);
    id = started.child->id();
    ChildProcess moved = std::move(*started.child);
  }  // never waited for by hand: the destructor did
  errno = 0;
  EXPECT_EQ(::waitpid(id, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
}

TEST(ChildProcess, AFailedStartIsReportedWithItsError) {
  TempDirectory temp;
  testing::writeFile(temp.path() / "data", "no program");
  const std::pair<std::string, int> cases[] = {
      {(temp.path() / "missing").string(), ENOENT},
      {(temp.path() / "data").string(), EACCES},
      {temp.path().string(), EACCES},
      {"sh", ENOENT},  // PATH is not searched
  };
  for (const auto& [program, error] : cases) {
    SCOPED_TRACE(program);
    const auto started = ChildProcess::start(program, {program}, environmentEntries());
    EXPECT_FALSE(started.child);
    EXPECT_EQ(started.error, error);
  }
}

TEST(ChildProcess, TheChildHasOnlyTheStandardStreams) {
  TempDirectory temp;
  const int open = ::open(temp.path().c_str(), O_RDONLY | O_DIRECTORY);  // no close-on-exec
  ASSERT_GE(open, 0);
  ASSERT_EQ(::dup2(open, 57), 57);
  auto started = ChildProcess::start("/bin/sh", {"sh", "-c", "[ -e /proc/$$/fd/57 ] && exit 1; [ -e /proc/$$/fd/2 ]"},
                                     environmentEntries());
  ASSERT_TRUE(started.child);
  const int status = started.child->wait();
  ::close(57);
  ::close(open);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace svmenu
