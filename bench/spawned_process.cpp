/*
 * Starts a child process with its standard input and output on /dev/null, and later collects its
 * exit status. The pid from spawnIn belongs to the caller, who passes it to waitFor once: until
 * then an ended child stays a zombie.
 */
#include "spawned_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

extern char** environ;

namespace svmenu::bench {

namespace {

// posix_spawn's file actions, released at the end of the scope.
class FileActions {
public:
  FileActions() { posix_spawn_file_actions_init(&actions_); }
  ~FileActions() { posix_spawn_file_actions_destroy(&actions_); }
  FileActions(const FileActions&) = delete;
  FileActions& operator=(const FileActions&) = delete;
  posix_spawn_file_actions_t* get() { return &actions_; }

private:
  posix_spawn_file_actions_t actions_;
};

}  // namespace

pid_t spawnIn(const std::string& directory, const std::vector<std::string>& argv,
              const std::vector<std::string>& extra) {
  FileActions actions;
  // The child carries these out in the order they were added and before the exec, so an argv[0]
  // with a relative path is resolved from `directory`.
  posix_spawn_file_actions_addopen(actions.get(), 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(actions.get(), 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addchdir_np(actions.get(), directory.c_str());

  // Both arrays only borrow the strings' characters, and each must end in a null pointer.
  std::vector<char*> arguments;
  for (const std::string& word : argv) arguments.push_back(const_cast<char*>(word.c_str()));
  arguments.push_back(nullptr);
  std::vector<char*> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) environment.push_back(*entry);
  for (const std::string& entry : extra) environment.push_back(const_cast<char*>(entry.c_str()));
  environment.push_back(nullptr);

  pid_t pid = -1;
  const int error = posix_spawnp(&pid, arguments[0], actions.get(), nullptr, arguments.data(), environment.data());
  // posix_spawnp returns its error number instead of setting errno.
  if (error != 0) throw std::runtime_error("cannot start " + argv[0] + ": " + std::strerror(error));
  return pid;
}

int waitFor(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    // An interrupted wait starts again; any other failure, such as a pid already collected, gives
    // -1.
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace svmenu::bench
