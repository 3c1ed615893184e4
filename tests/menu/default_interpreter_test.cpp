// The whole program with no COMSPEC entry: the svcmd beside svmenu runs the
// job's commands.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "support/host_fixture.h"

namespace svmenu {
namespace {

namespace fs = std::filesystem;
using testing::TempDirectory;

#ifdef SVCMD_BINARY
// Runs svmenu in `directory` with `keys` as its redirected input, the given
// drive and no COMSPEC; returns its exit status, or -1.
int runMenu(const fs::path& directory, const std::string& keys, const std::string& drive) {
  const fs::path input = directory / "keys.txt";
  const fs::path output = directory / "screen.out";
  testing::writeFile(input, keys);
  const pid_t child = ::fork();
  if (child == 0) {
    ::alarm(60);  // a hang ends the menu instead of the test run
    const int in = ::open(input.c_str(), O_RDONLY);
    const int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 || ::dup2(out, 2) < 0) ::_exit(120);
    if (::chdir(directory.c_str()) != 0) ::_exit(121);
    ::unsetenv("COMSPEC");
    ::setenv("SVMENU_DRIVE_C", drive.c_str(), 1);
    ::execl(SVMENU_BINARY, SVMENU_BINARY, static_cast<char*>(nullptr));
    ::_exit(122);
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
#endif

TEST(DefaultInterpreter, RunsTheJobThroughTheSvcmdBesideTheMenu) {
#ifndef SVCMD_BINARY
  GTEST_SKIP() << "svcmd is not built";
#else
  struct Tree {
    const char* directory;
    const char* incr;
    const char* startup;
    const char* backup;
  };
  const Tree trees[] = {
      {"SAVANTOR", "INCR.SV", "STARTUP.SV", "BACKUP"},
      {"savantor", "incr.sv", "startup.sv", "backup"},
  };
  for (const Tree& tree : trees) {
    SCOPED_TRACE(tree.directory);
    TempDirectory temp;
    const fs::path tool = temp.path() / "drive" / tree.directory;
    testing::writeFile(tool / tree.incr, "incremental set-up\n");
    testing::writeFile(tool / tree.startup, "old set-up\n");
    testing::writeExecutable(tool / tree.backup, "#!/bin/sh\necho ran >> ran.txt\n");

    // Two jobs, with drive C given relative to where the menu starts: the
    // second job must find the tool directory as the first did.
    EXPECT_EQ(runMenu(temp.path(), "33", "drive"), 0);
    EXPECT_EQ(testing::readFile(tool / tree.startup), "incremental set-up\n");
    EXPECT_EQ(testing::readFile(tool / "ran.txt"), "ran\nran\n");
  }
#endif
}

}  // namespace
}  // namespace svmenu
