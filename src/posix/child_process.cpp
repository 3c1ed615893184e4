#include "posix/child_process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace svmenu {

namespace {

// posix_spawnattr_t for the life of a start.
class SpawnAttributes {
public:
  SpawnAttributes() { ready_ = ::posix_spawnattr_init(&attributes_) == 0; }
  ~SpawnAttributes() {
    if (ready_) ::posix_spawnattr_destroy(&attributes_);
  }
  SpawnAttributes(const SpawnAttributes&) = delete;
  SpawnAttributes& operator=(const SpawnAttributes&) = delete;

  // Default dispositions for every signal (but SIGTSTP when the owner
  // ignores it) and an empty mask: the terminal side of this program blocks
  // some signals and catches or ignores others, and none of that may reach
  // the command.
  int setCleanSignals(ChildSignals signals) {
    if (!ready_) return ENOMEM;
    sigset_t all;
    sigset_t none;
    sigfillset(&all);
    // These two cannot be caught or ignored, and some C libraries fail the
    // start when asked to set them.
    sigdelset(&all, SIGKILL);
    sigdelset(&all, SIGSTOP);
    // Left out, an ignored SIGTSTP is passed on ignored: at a login nothing
    // could resume a job that the stop key stopped (process_signals.h).
    if (signals.stopsIgnored) sigdelset(&all, SIGTSTP);
    sigemptyset(&none);
    if (const int error = ::posix_spawnattr_setsigdefault(&attributes_, &all)) return error;
    if (const int error = ::posix_spawnattr_setsigmask(&attributes_, &none)) return error;
    return ::posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  }

  const posix_spawnattr_t* get() const { return &attributes_; }

private:
  posix_spawnattr_t attributes_{};
  bool ready_ = false;
};

// posix_spawn_file_actions_t for the life of a start: the child keeps its
// standard input, output and error, and the descriptor it is passed, and
// nothing else, whatever descriptors this program holds without
// close-on-exec.
class FileActions {
public:
  FileActions() { ready_ = ::posix_spawn_file_actions_init(&actions_) == 0; }
  ~FileActions() {
    if (ready_) ::posix_spawn_file_actions_destroy(&actions_);
  }
  FileActions(const FileActions&) = delete;
  FileActions& operator=(const FileActions&) = delete;

  int keepOnlyStandardStreams(int passed) {
    if (!ready_) return ENOMEM;
    int firstClosed = STDERR_FILENO + 1;
    if (passed >= 0) {
      // dup2 leaves the copy without close-on-exec; onto itself (the passed
      // one already at that number) posix_spawn clears the flag the same way.
      if (const int error = ::posix_spawn_file_actions_adddup2(&actions_, passed, passedDescriptorNumber))
        return error;
      firstClosed = passedDescriptorNumber + 1;
    }
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
    return ::posix_spawn_file_actions_addclosefrom_np(&actions_, firstClosed);
#else
    static_cast<void>(firstClosed);
    return 0;  // left to close-on-exec
#endif
  }

  const posix_spawn_file_actions_t* get() const { return &actions_; }

private:
  posix_spawn_file_actions_t actions_{};
  bool ready_ = false;
};

}  // namespace

ChildProcess::Started ChildProcess::start(const std::string& program, const std::vector<std::string>& arguments,
                                          const std::vector<std::string>& environment, ChildSignals signals,
                                          int passed) {
  SpawnAttributes attributes;
  if (const int error = attributes.setCleanSignals(signals)) return {std::nullopt, error};
  FileActions actions;
  if (const int error = actions.keepOnlyStandardStreams(passed)) return {std::nullopt, error};

  const auto pointers = [](const std::vector<std::string>& strings) {
    std::vector<char*> list;
    list.reserve(strings.size() + 1);
    for (const std::string& text : strings) list.push_back(const_cast<char*>(text.c_str()));
    list.push_back(nullptr);
    return list;
  };
  std::vector<char*> argv = pointers(arguments);
  std::vector<char*> envp = pointers(environment);

  // posix_spawn reports a failed exec (a missing file, no permission, a bad
  // format) as its result, where fork and exec would leave it to the child.
  pid_t id = -1;
  const int error = ::posix_spawn(&id, program.c_str(), actions.get(), attributes.get(), argv.data(), envp.data());
  if (error != 0) return {std::nullopt, error};
  return {ChildProcess(id), 0};
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept : id_(other.id_), status_(other.status_) {
  other.id_ = -1;
}

ChildProcess::~ChildProcess() {
  if (id_ > 0) wait();
}

int ChildProcess::wait() {
  if (status_) return *status_;
  if (id_ <= 0) return 0;  // moved from: waitpid(-1) would take any child
  int status = 0;
  for (;;) {
    const pid_t result = ::waitpid(id_, &status, 0);
    if (result == id_) break;
    if (result < 0 && errno == EINTR) continue;
    // ECHILD: the child was reaped for us (SIGCHLD ignored by whoever started
    // this program); it has ended all the same.
    status = 0;
    break;
  }
  status_ = status;
  return status;
}

}  // namespace svmenu
