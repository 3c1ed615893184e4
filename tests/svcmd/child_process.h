#pragma once
// Runs a program as a child process for a test and collects what it did:
// its standard output and error, and how it ended. Standard input is
// /dev/null (not a terminal), so nothing the child does can wait for a key.
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/host_fixture.h"

extern char** environ;

namespace svmenu::testing {

struct ChildRun {
  std::vector<std::string> arguments;  // [0] is the program's path
  std::filesystem::path directory;     // its working directory
  // Environment changes: a value sets the entry, nothing removes it.
  std::map<std::string, std::optional<std::string>> environment;
  std::optional<rlim_t> fileSizeLimit;  // RLIMIT_FSIZE
  bool fileSizeSignalIgnored = true;    // with the limit: SIGXFSZ ignored, else at its default
  mode_t umask = 022;
  // Run as the user and group `unprivilegedId` when this process is root, so
  // that permission bits bind the child. The program then runs from a copy
  // that user can reach (see ReachableProgram).
  bool unprivileged = false;
};

inline constexpr uid_t unprivilegedId = 65534;

struct ChildResult {
  int waitStatus = 0;
  std::string out;
  std::string err;

  bool exited() const { return WIFEXITED(waitStatus); }
  int exitStatus() const { return WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : -1; }
  int signal() const { return WIFSIGNALED(waitStatus) ? WTERMSIG(waitStatus) : 0; }
};

// A copy of a program that any user can run: the build tree may lie where
// an unprivileged user cannot enter (root's home is mode 0700), so the copy
// goes alone into a scratch folder of mode 0755 under the system's temporary
// directory. The program needs nothing else from the build tree: its shared
// libraries (the sanitizers' among them) are the system's.
class ReachableProgram {
public:
  explicit ReachableProgram(const std::filesystem::path& program) : path_(folder_ / program.filename().string()) {
    namespace fs = std::filesystem;
    fs::permissions(folder_.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                        fs::perms::others_read | fs::perms::others_exec);
    fs::copy_file(program, path_);
    fs::permissions(path_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec);
  }

  const std::filesystem::path& path() const { return path_; }

private:
  TempDirectory folder_;
  std::filesystem::path path_;
};

namespace detail {

inline std::string drain(std::FILE* file) {
  std::string text;
  std::rewind(file);
  char buffer[4096];
  std::size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, got);
  std::fclose(file);
  return text;
}

}  // namespace detail

inline ChildResult runChild(const ChildRun& run) {
  // Everything the child needs is made before fork: after it, only
  // async-signal-safe calls.
  std::vector<std::string> environment;
  for (char** entry = environ; *entry; ++entry) {
    const std::string text = *entry;
    const std::string name = text.substr(0, text.find('='));
    if (!run.environment.contains(name)) environment.push_back(text);
  }
  for (const auto& [name, value] : run.environment) {
    if (value) environment.push_back(name + "=" + *value);
  }
  std::vector<char*> envp;
  for (auto& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::vector<std::string> arguments = run.arguments;
  std::optional<ReachableProgram> reachable;
  if (run.unprivileged && geteuid() == 0 && !arguments.empty()) {
    reachable.emplace(arguments[0]);
    arguments[0] = reachable->path().string();
  }
  std::vector<char*> argv;
  for (auto& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  const std::string directory = run.directory.string();

  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  const int input = open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (!out || !err || input < 0) throw std::runtime_error("cannot set up the child's streams");
  std::fflush(nullptr);

  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    if (chdir(directory.c_str()) != 0) _exit(126);
    dup2(input, 0);
    dup2(fileno(out), 1);
    dup2(fileno(err), 2);
    umask(run.umask);
    if (run.unprivileged && geteuid() == 0 &&
        (setgroups(0, nullptr) != 0 || setgid(unprivilegedId) != 0 || setuid(unprivilegedId) != 0)) {
      _exit(125);
    }
    if (run.fileSizeLimit) {
      signal(SIGXFSZ, run.fileSizeSignalIgnored ? SIG_IGN : SIG_DFL);
      const rlimit limit{*run.fileSizeLimit, *run.fileSizeLimit};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  close(input);
  ChildResult result;
  while (waitpid(pid, &result.waitStatus, 0) < 0) {
    if (errno != EINTR) throw std::runtime_error("waitpid failed");
  }
  result.out = detail::drain(out);
  result.err = detail::drain(err);
  return result;
}

}  // namespace svmenu::testing
