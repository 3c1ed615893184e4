/*
 * Starts a program in a session of its own and lets the test follow it through its exit status and
 * two files. The constructor prepares the argument and environment arrays, forks, and has the
 * child set up descriptors, directory, account and signals before execve. In the parent,
 * waitForExit polls and stores the status, which also tells the destructor whether a child is left
 * to reap. output and errors read the files afresh at each call, so they also work during the run.
 */
#include "support/detached_run.h"

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <map>
#include <stdexcept>

#include "support/eventually.h"

extern char** environ;

namespace svmenu::testing {

namespace {

int exitStatusOf(int waitStatus) {
  if (WIFEXITED(waitStatus)) return WEXITSTATUS(waitStatus);
  return 128 + WTERMSIG(waitStatus);
}

}  // namespace

DetachedRun::DetachedRun(const std::vector<std::string>& argv, const EnvChanges& environment,
                         const std::string& program, const DetachedStart& start) {
  // Everything the child needs is made before fork: after it, only
  // async-signal-safe calls.
  std::map<std::string, std::optional<std::string>> changes(environment.begin(), environment.end());
  std::vector<std::string> entries;
  for (char** entry = start.freshEnvironment ? nullptr : environ; entry != nullptr && *entry != nullptr; ++entry) {
    const std::string text = *entry;
    // An inherited entry is dropped whenever changes names it. If the change has a value, the loop
    // below adds the new entry; if not, the variable stays unset.
    if (!changes.contains(text.substr(0, text.find('=')))) entries.push_back(text);
  }
  for (const auto& [name, value] : changes)
    if (value) entries.push_back(name + "=" + *value);
  std::vector<char*> envp;
  // The pointers are taken only once entries is complete, since a later push_back could move the
  // strings and leave them dangling.
  for (std::string& entry : entries) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::vector<std::string> words = argv;
  std::vector<char*> args;
  for (std::string& word : words) args.push_back(word.data());
  args.push_back(nullptr);
  const std::string file = program.empty() ? argv.at(0) : program;
  const std::string out = (streams_ / "stdout").string();
  const std::string err = (streams_ / "stderr").string();
  std::fflush(nullptr);

  pid_ = ::fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    ::setsid();  // no controlling terminal, as under a timer
    const int input = ::open("/dev/null", O_RDONLY);
    // Opened before the account changes, so the files are created with the test's own rights and
    // the new account needs none in that directory.
    const int output = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int error = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (input < 0 || output < 0 || error < 0) ::_exit(126);
    ::dup2(input, 0);
    ::dup2(output, 1);
    ::dup2(error, 2);
    if (!start.workingDirectory.empty() && ::chdir(start.workingDirectory.c_str()) != 0) ::_exit(126);
    // Groups and gid come before the uid, because a process that has given up root may no longer
    // change them.
    if (const auto& account = start.account;
        account && (::setgroups(account->groups.size(), account->groups.data()) != 0 ||
                    ::setgid(account->gid) != 0 || ::setuid(account->uid) != 0)) {
      ::_exit(126);
    }
    // Default dispositions and mask, as a scheduler gives them.
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    struct sigaction standard {};
    // execve resets caught signals by itself, but ignored signals and the blocked mask pass
    // through it, so both are reset explicitly.
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    // The call fails for SIGKILL and SIGSTOP, whose dispositions can't be changed, so its result
    // is not examined.
    for (int signal = 1; signal < NSIG; ++signal) ::sigaction(signal, &standard, nullptr);
    ::execve(file.c_str(), args.data(), envp.data());
    ::_exit(127);
  }
}

DetachedRun::~DetachedRun() {
  // A stored status means that the child has been reaped and its pid may belong to another process
  // by now, so no signal is sent.
  if (status_ || pid_ < 0) return;
  ::kill(pid_, SIGKILL);
  int ignored = 0;
  while (::waitpid(pid_, &ignored, 0) < 0 && errno == EINTR) {
  }
}

std::optional<int> DetachedRun::waitForExit(std::chrono::milliseconds timeout) {
  eventually(
      [&] {
        // A child can be reaped only once. Later calls answer from the stored status instead of
        // calling waitpid again.
        if (status_) return true;
        int waitStatus = 0;
        const pid_t done = ::waitpid(pid_, &waitStatus, WNOHANG);
        if (done == pid_) status_ = exitStatusOf(waitStatus);
        return status_.has_value();
      },
      timeout);
  return status_;
}

bool DetachedRun::errorShows(std::string_view text, std::chrono::milliseconds timeout) const {
  return eventually([&] { return errors().find(text) != std::string::npos; }, timeout);
}

std::string DetachedRun::output() const { return readFile(streams_ / "stdout").value_or(""); }
std::string DetachedRun::errors() const { return readFile(streams_ / "stderr").value_or(""); }

}  // namespace svmenu::testing
