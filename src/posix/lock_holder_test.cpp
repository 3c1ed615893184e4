/*
 * Tests the search for a flock holder twice: on fixed lines in the form of /proc/locks, and on a
 * real lock that a forked child takes on a scratch directory. In the second test two pipes set the
 * order: the child reports on one that it has tried the lock, and keeps it until the parent closes
 * the other.
 */
#include "posix/lock_holder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "support/host_fixture.h"

namespace svmenu {
namespace {

// Lines as Linux writes them, for the file of device fe:01 (254:1), inode
// 131075.
TEST(LockHolder, TheFlockLineOfTheFileNamesItsHolder) {
  // Each case gives the text of the lock list and the pid expected from it, or nullopt where no
  // line may count.
  const struct {
    const char* title;
    std::string locks;
    std::optional<long> pid;
  } cases[] = {
      {"the lock of the file", "1: FLOCK  ADVISORY  WRITE 1234 fe:01:131075 0 EOF\n", 1234},
      {"among others",
       "1: POSIX  ADVISORY  WRITE 900 fe:01:131075 0 EOF\n"
       "2: FLOCK  ADVISORY  WRITE 77 fe:01:99 0 EOF\n"
       "3: FLOCK  ADVISORY  WRITE 4321 fe:01:131075 0 EOF\n",
       4321},
      {"a waiter is no holder",
       "1: FLOCK  ADVISORY  WRITE 1234 fe:01:131075 0 EOF\n"
       "1: -> FLOCK  ADVISORY  WRITE 5678 fe:01:131075 0 EOF\n",
       1234},
      {"only a waiter", "1: -> FLOCK  ADVISORY  WRITE 5678 fe:01:131075 0 EOF\n", std::nullopt},
      {"another inode", "1: FLOCK  ADVISORY  WRITE 1234 fe:01:131076 0 EOF\n", std::nullopt},
      {"another device", "1: FLOCK  ADVISORY  WRITE 1234 fe:02:131075 0 EOF\n", std::nullopt},
      {"a POSIX lock is not the job lock", "1: POSIX  ADVISORY  WRITE 1234 fe:01:131075 0 EOF\n", std::nullopt},
      {"a holder in another pid namespace", "1: FLOCK  ADVISORY  WRITE 0 fe:01:131075 0 EOF\n", std::nullopt},
      {"an open file description's lock", "1: FLOCK  ADVISORY  WRITE -1 fe:01:131075 0 EOF\n", std::nullopt},
      {"the last line without its end", "1: FLOCK  ADVISORY  WRITE 42 fe:01:131075 0 EOF", 42},
      {"a line cut short", "1: FLOCK  ADVISORY  WRITE 42\n", std::nullopt},
      {"nothing", "", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    // 0xfe and 0x01 are the numbers behind the "fe:01" of the lines; passing 254 would be the
    // same.
    const std::optional<LockHolder> holder = flockHolderIn(c.locks, 0xfe, 0x01, 131075);
    EXPECT_EQ(holder.has_value(), c.pid.has_value());
    // Both are checked before they are read, so a mismatch fails the line above and the remaining
    // cases still run.
    if (holder && c.pid) {
      EXPECT_EQ(holder->pid, *c.pid);
    }
  }
}

// On this host: a child holds the lock of a directory, and /proc/locks
// names it; once it has ended, nobody.
TEST(LockHolder, AChildThatHoldsADirectorysLockIsFound) {
  if (::access("/proc/locks", R_OK) != 0) GTEST_SKIP() << "no /proc/locks on this host";
  testing::TempDirectory scratch;
  const std::string directory = scratch.path().string();
  EXPECT_FALSE(flockHolder(directory).has_value());
  int ready[2];
  int release[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(release), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(ready[0]);
    ::close(release[1]);
    // The descriptor stays open until the child exits, since closing it would drop the lock.
    const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY);
    const char done = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 'y' : 'n';
    static_cast<void>(::write(ready[1], &done, 1));
    // Blocks until the parent closes its end of `release`, which reads as end of file. The child
    // has closed its own copy of that end above; with it open the read would never return.
    char ignored = 0;
    static_cast<void>(::read(release[0], &ignored, 1));
    ::_exit(0);
  }
  ::close(ready[1]);
  ::close(release[0]);
  char locked = 0;
  // Waits for the child's word, so that the lock is in place before /proc/locks is read.
  ASSERT_EQ(::read(ready[0], &locked, 1), 1);
  ASSERT_EQ(locked, 'y');
  const std::optional<LockHolder> holder = flockHolder(directory);
  ASSERT_TRUE(holder.has_value());
  EXPECT_EQ(holder->pid, child);
  ::close(release[1]);
  // The child must have been waited for before the last check: its lock goes only when its
  // descriptor is closed at exit.
  int status = 0;
  ::waitpid(child, &status, 0);
  ::close(ready[0]);
  EXPECT_FALSE(flockHolder(directory).has_value());
}

}  // namespace
}  // namespace svmenu
