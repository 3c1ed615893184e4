/*
 * Builds the directory tree that the check inspects, then runs the program over it and collects
 * its exit status and both output streams. Programs is filled first and each Layout keeps a
 * reference to it, so the Programs object must outlive every Layout made from it. bothWays hands
 * the layout's svmenu to runProgram twice, and CheckRun::lines picks the reported lines out of the
 * captured text.
 */
#include "support/check_layout.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include "support/private_etc.h"

namespace svmenu::testing {

namespace fs = std::filesystem;

namespace {

constexpr uid_t account = loginAccountId;
const std::string accountName = loginAccountName;

}  // namespace

Programs::Programs() {
  ::chmod(temp.path().c_str(), 0755);
  svmenu = installProgramsFor(bin);
}

Layout::Layout(const Programs& installed) : programs(installed) {
  ::chmod(temp.path().c_str(), 0755);
  fs::create_directories(tools);
  ::chmod(drive.c_str(), 0755);
  ::chown(tools.c_str(), 0, account);
  ::chmod(tools.c_str(), 0750);
  for (const char* name : {"FULL.SV", "DAILY.SV", "INCR.SV", "RESTORE.SV"}) writeFile(tools / name, std::string(name) + "\n");
  for (const char* name : {"BACKUP", "RESTORE"}) writeFile(tools / name, "#!/bin/sh\n", 0755);
  writeFile(tools / "STARTUP.SV", "old\n", 0664);
  ::chown((tools / "STARTUP.SV").c_str(), 0, account);
}

std::string Layout::settings() const { return "# drive C: for the operators\nSVMENU_DRIVE_C=" + drive.string() + "\n"; }

std::vector<std::string> CheckRun::lines(std::string_view prefix) const {
  std::vector<std::string> kept;
  std::size_t start = 0;
  // Only text closed by a newline counts as a line. With "ok\nbad 1\n" and the prefix "bad", the
  // first pass tests "ok", start moves to 3, and "bad 1" is kept.
  for (std::size_t end; (end = out.find('\n', start)) != std::string::npos; start = end + 1) {
    const std::string line = out.substr(start, end - start);
    if (line.starts_with(prefix)) kept.push_back(line);
  }
  return kept;
}

CheckRun runProgram(const std::vector<std::string>& argv, bool asAccount) {
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  std::vector<char*> args;
  for (const std::string& word : argv) args.push_back(const_cast<char*>(word.c_str()));
  args.push_back(nullptr);
  // Empties stdio's buffers before the fork, so that the child doesn't inherit a copy of output
  // still pending in the parent.
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(::fileno(out), 1);
    ::dup2(::fileno(err), 2);
    const int null = ::open("/dev/null", O_RDONLY);
    ::dup2(null, 0);
    // The uid goes last: once it is given up, the process may no longer set its groups or gid.
    if (asAccount && (::initgroups(accountName.c_str(), account) != 0 || ::setgid(account) != 0 ||
                      ::setuid(account) != 0))
      ::_exit(125);
    if (::chdir("/") != 0) ::_exit(126);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  CheckRun run;
  int waitStatus = 0;
  ::waitpid(pid, &waitStatus, 0);
  run.status = WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : -1;
  // The child wrote through a duplicate of this descriptor and so moved the shared file offset;
  // without the rewind, reading would start at the end.
  const auto drain = [](std::FILE* file) {
    std::string text;
    std::rewind(file);
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;) text.append(buffer, got);
    std::fclose(file);
    return text;
  };
  run.out = drain(out);
  run.err = drain(err);
  return run;
}

std::vector<std::pair<std::string, CheckRun>> bothWays(const Layout& layout) {
  return {{"root for the account", runProgram({layout.svmenu.string(), "--check", accountName}, false)},
          {"the account itself", runProgram({layout.svmenu.string(), "--check"}, true)}};
}

}  // namespace svmenu::testing
