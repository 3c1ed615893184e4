#include "svcmd/file_replacement.h"

#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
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

// A file's contents read in one piece (large files are compared here).
std::string contentsOf(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::string contents(fs::file_size(path), '\0');
  in.read(contents.data(), static_cast<std::streamsize>(contents.size()));
  return in ? contents : std::string();
}

std::size_t entriesIn(const fs::path& directory) {
  return static_cast<std::size_t>(std::distance(fs::directory_iterator(directory), fs::directory_iterator()));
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

// A copy of several parts, each given to the disk as soon as it is in, with
// the room reserved from the size the source was seen to have, is the whole
// source and only it: also where that size is no longer true, the source
// having shrunk or grown since.
TEST(FileReplacement, ALargeCopyIsWholeWhateverSizeWasExpected) {
  constexpr std::size_t part = 512 * 1024;
  for (const std::size_t size : {part - 1, part, part + 1, 3 * part + 12'345}) {
    std::string contents(size, '\0');
    for (std::size_t i = 0; i < size; ++i) contents[i] = static_cast<char>('a' + (i * 7 + i / 4096) % 26);
    for (const off_t expected : {static_cast<off_t>(size), static_cast<off_t>(2 * size), static_cast<off_t>(size / 2), off_t{0}}) {
      SCOPED_TRACE(std::to_string(size) + " bytes, " + std::to_string(expected) + " expected");
      testing::TempDirectory scratch;
      testing::writeFile(scratch / "FULL.SV", contents);
      testing::writeFile(scratch / "STARTUP.SV", "old");
      const int source = ::open((scratch / "FULL.SV").c_str(), O_RDONLY | O_CLOEXEC);
      ASSERT_GE(source, 0);
      const auto failure = replaceWithCopy(source, (scratch / "STARTUP.SV").string(), {0644, {}, {}}, expected);
      ::close(source);
      EXPECT_FALSE(failure.has_value());
      EXPECT_EQ(entriesIn(scratch.path()), 2u);  // no temporary file left
      const std::string copy = contentsOf(scratch / "STARTUP.SV");
      EXPECT_EQ(copy.size(), contents.size());
      EXPECT_TRUE(copy == contents);
    }
  }
}

#if defined(__x86_64__)
constexpr std::uint32_t auditArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr std::uint32_t auditArch = AUDIT_ARCH_AARCH64;
#else
constexpr std::uint32_t auditArch = 0;
#endif

// From here on in this process, copy_file_range(2) fails with `error` without
// being carried out (0: it returns 0, as if at the end of the source).
bool refuseKernelCopy(int error) {
  sock_filter program[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, auditArch, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_copy_file_range, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (static_cast<std::uint32_t>(error) & SECCOMP_RET_DATA)),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  const sock_fprog filter{static_cast<unsigned short>(std::size(program)), program};
  return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) == 0;
}

// Where the kernel will not copy between the two files (another file system,
// a kernel without the call, a file system without it), or copies nothing
// at all, the copy goes through a buffer and is whole all the same. Each case
// runs in a child process whose copy_file_range(2) is made to fail so.
TEST(FileReplacement, WhereTheKernelRefusesToCopyTheBufferCopiesAll) {
  if (auditArch == 0) GTEST_SKIP() << "no system call filter for this architecture here";
  const std::string contents(300'000, 'c');  // more than one buffer's worth
  for (const int error : {EXDEV, EINVAL, ENOSYS, EOPNOTSUPP, 0}) {
    SCOPED_TRACE(error == 0 ? std::string("nothing copied") : std::string(std::strerror(error)));
    testing::TempDirectory scratch;
    testing::writeFile(scratch / "FULL.SV", contents);
    testing::writeFile(scratch / "STARTUP.SV", "old");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      if (!refuseKernelCopy(error)) ::_exit(3);
      const int source = ::open((scratch / "FULL.SV").c_str(), O_RDONLY | O_CLOEXEC);
      if (source < 0) ::_exit(4);
      // The filter is in place: the kernel's copy is refused as the case says.
      if (::copy_file_range(source, nullptr, source, nullptr, 1, 0) != (error == 0 ? 0 : -1) ||
          (error != 0 && errno != error)) {
        ::_exit(5);
      }
      ::_exit(replaceWithCopy(source, (scratch / "STARTUP.SV").string(), {0644, {}, {}}) ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(entriesIn(scratch.path()), 2u);  // no temporary file left
    const std::string copy = contentsOf(scratch / "STARTUP.SV");
    EXPECT_EQ(copy.size(), contents.size());
    EXPECT_TRUE(copy == contents);
  }
}

}  // namespace
}  // namespace svmenu::svcmd
