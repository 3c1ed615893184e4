#include "svcmd/file_replacement.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <filesystem>
#include <future>
#include <string>
#include <thread>

#include "support/host_fixture.h"

namespace svmenu::svcmd {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Whether this process holds a descriptor of a file in `directory` that has
// no name there (O_TMPFILE shows as "#<inode> (deleted)").
bool holdsUnnamedFileIn(const fs::path& directory) {
  std::error_code error;
  for (const auto& entry : fs::directory_iterator("/proc/self/fd", error)) {
    const fs::path target = fs::read_symlink(entry.path(), error);
    if (error) continue;
    const std::string text = target.string();
    if (text.starts_with(directory.string() + "/") && text.ends_with(" (deleted)")) return true;
  }
  return false;
}

bool eventually(const std::function<bool()>& done) {
  const auto end = std::chrono::steady_clock::now() + 30s;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(2ms);
  }
  return true;
}

// While the copy is under way nothing new has a name beside the destination,
// where the file system writes files unnamed: a kill at that moment leaves
// nothing behind. When it is done, the destination is the whole new file.
TEST(FileReplacement, TheNewFileHasNoNameUntilItIsComplete) {
  testing::TempDirectory scratch;
  const fs::path directory = fs::canonical(scratch.path());
  testing::writeFile(directory / "STARTUP.SV", "old");
  {
    const int probe = ::open(directory.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (probe < 0) GTEST_SKIP() << "no O_TMPFILE here";
    ::close(probe);
  }
  int pipeFds[2];
  ASSERT_EQ(::pipe2(pipeFds, O_CLOEXEC), 0);
  auto copy = std::async(std::launch::async, [&] {
    return replaceWithCopy(pipeFds[0], (directory / "STARTUP.SV").string(), {0644, {}, {}});
  });
  ASSERT_EQ(::write(pipeFds[1], "new ", 4), 4);
  ASSERT_TRUE(eventually([&] { return holdsUnnamedFileIn(directory); }));
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(directory)) names.push_back(entry.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"STARTUP.SV"});
  EXPECT_EQ(testing::readFile(directory / "STARTUP.SV"), "old");

  ASSERT_EQ(::write(pipeFds[1], "contents", 8), 8);
  ::close(pipeFds[1]);
  EXPECT_FALSE(copy.get().has_value());
  ::close(pipeFds[0]);
  names.clear();
  for (const auto& entry : fs::directory_iterator(directory)) names.push_back(entry.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"STARTUP.SV"});
  EXPECT_EQ(testing::readFile(directory / "STARTUP.SV"), "new contents");
}

// The caller's mask is back afterwards, whether the copy succeeds or fails.
TEST(FileReplacement, TheCallersMaskIsBackAfterTheCopy) {
  testing::TempDirectory scratch;
  testing::writeFile(scratch / "FULL.SV", "full");
  testing::SignalMaskGuard blocked({SIGUSR1});
  sigset_t before;
  ::sigprocmask(SIG_SETMASK, nullptr, &before);
  for (const fs::path& destination : {scratch / "STARTUP.SV", scratch / "missing" / "STARTUP.SV"}) {
    SCOPED_TRACE(destination);
    const int source = ::open((scratch / "FULL.SV").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(source, 0);
    const auto failure = replaceWithCopy(source, destination.string(), {0644, {}, {}});
    ::close(source);
    EXPECT_EQ(failure.has_value(), destination.parent_path() != scratch.path());
    sigset_t after;
    ::sigprocmask(SIG_SETMASK, nullptr, &after);
    for (int signal = 1; signal < 32; ++signal) {
      EXPECT_EQ(sigismember(&after, signal), sigismember(&before, signal)) << signal;
    }
  }
  EXPECT_EQ(testing::readFile(scratch / "STARTUP.SV"), "full");
}

}  // namespace
}  // namespace svmenu::svcmd
