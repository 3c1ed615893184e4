#include "posix/child_process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "posix/directory_lock.h"
#include "support/eventually.h"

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

// Whether another open file description of `path` could take its lock now.
bool lockIsFree(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
  ::close(fd);
  return free;
}

// A job lock passed to a child: the child has it as descriptor 3 and no
// other but its standard streams, and so does what the child runs and what
// that leaves running; the lock outlives this process's own descriptor and
// the child, and ends with the last of them. Whether the lock's descriptor
// is 3 already here or another makes no difference.
TEST(ChildProcess, APassedLockIsDescriptorThreeOfTheChildAndOfAllItStarts) {
  for (const bool atThree : {false, true}) {
    SCOPED_TRACE(atThree ? "the lock at 3 here" : "the lock elsewhere");
    TempDirectory temp;
    const std::filesystem::path tools = temp / "tools";
    std::filesystem::create_directories(tools);
    DirectoryLock lock = lockDirectory(tools.string());
    ASSERT_EQ(lock.outcome, DirectoryLock::Outcome::held);
    const int held = lockDescriptor(lock).lock()->get();
    // A copy of it elsewhere, or one at 3 (whatever this process has there
    // is kept aside meanwhile); close-on-exec either way, as the hold's own.
    int passed = -1;
    int keptAside = -1;
    if (!atThree) {
      passed = ::fcntl(held, F_DUPFD_CLOEXEC, 20);
    } else if (held == passedDescriptorNumber) {
      passed = held;
    } else {
      keptAside = ::fcntl(passedDescriptorNumber, F_DUPFD_CLOEXEC, 20);
      passed = ::dup3(held, passedDescriptorNumber, O_CLOEXEC);
    }
    ASSERT_GE(passed, 0);
    const std::string go = (temp / "GO").string();
    const std::string seen = (temp / "SEEN").string();
    // The child notes the descriptors of a program it runs (ls, whose own 4
    // reads the list) and what 3 is, then leaves a grandchild behind that
    // does the same and waits for GO.
    const std::string note = "ls /proc/self/fd >> '" + seen + "'; readlink /proc/self/fd/3 >> '" + seen + "'";
    const std::string script = note + "; (" + note + "; echo end >> '" + seen + "'; while [ ! -e '" + go +
                               "' ]; do sleep 0.02; done) </dev/null >/dev/null 2>&1 &";
    auto started = ChildProcess::start("/bin/sh", {"sh", "-c", script}, environmentEntries(), {}, passed);
    if (keptAside >= 0) {
      ::dup3(keptAside, passedDescriptorNumber, O_CLOEXEC);
      ::close(keptAside);
    } else if (passed != held) {
      ::close(passed);
    }
    ASSERT_TRUE(started.child);
    EXPECT_EQ(WEXITSTATUS(started.child->wait()), 0);
    lock.hold.reset();
    EXPECT_FALSE(lockIsFree(tools)) << "the lock ended with this process's hold";
    ASSERT_TRUE(testing::eventually([&] {
      const std::vector<std::string> lines = testing::readLines(seen);
      return !lines.empty() && lines.back() == "end";
    }));
    const std::string directory = std::filesystem::canonical(tools).string();
    const std::vector<std::string> one{"0", "1", "2", "3", "4", directory};
    std::vector<std::string> both = one;
    both.insert(both.end(), one.begin(), one.end());
    both.push_back("end");
    EXPECT_EQ(testing::readLines(seen), both);
    testing::writeFile(temp / "GO", "");
    EXPECT_TRUE(testing::eventually([&] { return lockIsFree(tools); })) << "the lock outlived the grandchild";
  }
}

// Without a lock to pass, the child gets nothing at 3 either.
TEST(ChildProcess, WithoutALockTheChildHasNothingAtThree) {
  auto started = ChildProcess::start("/bin/sh", {"sh", "-c", "[ ! -e /proc/$$/fd/3 ]"}, environmentEntries(), {}, -1);
  ASSERT_TRUE(started.child);
  EXPECT_EQ(WEXITSTATUS(started.child->wait()), 0);
}

}  // namespace
}  // namespace svmenu
