// PtySession's start, its end and its keyboard: the pty made, the child
// forked into it and the program executed, the reader thread started; the
// child killed and reaped at the end. What it reads is in
// pty_session_reader.cpp, the screen in pty_session_screen.cpp, the process
// in pty_session_process.cpp.
#include "support/pty_session.h"

#include <fcntl.h>
#include <grp.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <thread>

#include "support/pty_session_shared.h"

// Starting runs in one pass: the pty is opened, the child is forked, and the parent then waits on
// a close-on-exec pipe that carries an errno if the child fails before or at its exec. End of file
// on that pipe is taken as a successful start, and only then does the reader thread begin. From
// there on the caller and that thread meet in Shared, whose mutex guards the reaped flag. The
// destructor uses that flag to decide whether to signal the pid, and joins the reader before the
// members go away.
extern char** environ;

namespace svmenu::testing {

namespace {

using pty::Clock;
using pty::fail;
using pty::UniqueFd;
using pty::writeAll;

// Searches PATH in the parent, since getenv and string building are not allowed in the child after
// the fork. An empty entry means the current directory: "/a::/b" tries /a/name, ./name and /b/name
// in that order.
std::string findProgram(const std::string& name) {
  if (name.find('/') != std::string::npos) return name;
  const char* path = std::getenv("PATH");
  std::string_view dirs = path ? path : "/usr/bin:/bin";
  while (true) {
    const std::size_t colon = dirs.find(':');
    const std::string_view dir = dirs.substr(0, colon);
    const std::string candidate = (std::filesystem::path(dir.empty() ? "." : dir) / name).string();
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    if (colon == std::string_view::npos) break;
    dirs.remove_prefix(colon + 1);
  }
  throw std::runtime_error("cannot find " + name + " in PATH");
}

// This process's environment with the terminal's defaults and the caller's changes.
std::vector<std::string> childEnvironment(const EnvChanges& changes) {
  std::vector<std::string> entries;
  for (char** e = environ; e && *e; ++e) entries.emplace_back(*e);
  auto apply = [&entries](const std::string& name, const std::optional<std::string>& value) {
    // The '=' must follow the name directly, so changing LANG leaves LANGUAGE alone. Old entries
    // go before the new one is added, so a name given twice ends with its last value.
    std::erase_if(entries, [&name](const std::string& entry) {
      return entry.size() > name.size() && entry.compare(0, name.size(), name) == 0 && entry[name.size()] == '=';
    });
    if (value) entries.push_back(name + "=" + *value);
  };
  apply("TERM", "xterm-256color");
  apply("LANG", "C.UTF-8");
  apply("LC_ALL", "C.UTF-8");
  apply("LINES", std::nullopt);
  apply("COLUMNS", std::nullopt);
  // Applied last, so the caller can override TERM or even put LINES back.
  for (const auto& [name, value] : changes) apply(name, value);
  return entries;
}

// The pointers borrow the strings' buffers: the vector must stay alive and unchanged until the
// exec. The closing null is what execve needs to find the end.
std::vector<char*> pointersTo(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

// In the child between fork and exec: async-signal-safe calls only. Reports
// a failure's errno through `report` and ends.
[[noreturn]] void becomeChild(int slave, int input, bool controllingTerminal, int report, const char* path,
                              char* const* argv, char* const* envp, const char* workingDirectory,
                              const std::optional<std::pair<uid_t, gid_t>>& runAs) {
  auto die = [report]() -> void {
    // Saved first, because the write may change errno.
    const int error = errno;
    [[maybe_unused]] ssize_t n = ::write(report, &error, sizeof error);
    ::_exit(127);
  };
  struct sigaction defaults {};
  defaults.sa_handler = SIG_DFL;
  // Ignored signals and the blocked mask survive an exec, so both are reset here. SIGKILL and
  // SIGSTOP refuse the change, which does no harm.
  for (int number = 1; number < NSIG; ++number) ::sigaction(number, &defaults, nullptr);
  sigset_t none;
  ::sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);

  // Only a session leader can take a controlling terminal, hence setsid before TIOCSCTTY. Both
  // branches leave the child leading a process group numbered as its pid, which kill(-pid_) relies
  // on.
  if (controllingTerminal) {
    if (::setsid() < 0) die();
    if (::ioctl(slave, TIOCSCTTY, 0) < 0) die();
  } else if (::setpgid(0, 0) < 0) {
    die();
  }
  for (int fd = 0; fd <= 2; ++fd)
    if (::dup2(fd == 0 && input >= 0 ? input : slave, fd) < 0) die();
  // Descriptors 0 to 2 are now the program's own standard streams and must not be closed here.
  if (slave > 2) ::close(slave);
  if (input > 2) ::close(input);
  // Nothing else of this process reaches the program.
#ifdef SYS_close_range
  if (::syscall(SYS_close_range, 3u, ~0u, 4u /* CLOSE_RANGE_CLOEXEC */) != 0)
#endif
    for (int fd = 3; fd < 1024; ++fd) ::fcntl(fd, F_SETFD, FD_CLOEXEC);
  // The order matters: once setuid has given up root, the groups could no longer be changed.
  if (runAs && (::setgroups(0, nullptr) < 0 || ::setgid(runAs->second) < 0 || ::setuid(runAs->first) < 0)) die();
  // Comes after the change of user, so the directory's permissions are checked for that user.
  if (workingDirectory && ::chdir(workingDirectory) < 0) die();
  ::execve(path, argv, envp);
  // Reached only when execve fails; on success the exec itself closes the report pipe.
  die();
  ::_exit(127);
}

}  // namespace

PtySession::PtySession(std::vector<std::string> argv, PtyOptions options)
    : shared_(std::make_unique<Shared>(options.rows, options.columns)) {
  if (argv.empty()) throw std::invalid_argument("PtySession needs a program");
  shared_->answerQueries = options.answerQueries;
  shared_->outputLimit = options.outputLimit;
  startChild(argv, options);
}

std::unique_ptr<PtySession> PtySession::start(std::vector<std::string> argv, EnvChanges environment, int rows,
                                              int columns, std::string workingDirectory) {
  PtyOptions options;
  options.environment = std::move(environment);
  options.rows = rows;
  options.columns = columns;
  options.workingDirectory = std::move(workingDirectory);
  return std::make_unique<PtySession>(std::move(argv), std::move(options));
}

std::unique_ptr<PtySession> PtySession::start(std::vector<std::string> argv, PtyOptions options) {
  return std::make_unique<PtySession>(std::move(argv), std::move(options));
}

void PtySession::startChild(const std::vector<std::string>& argv, const PtyOptions& options) {
  int masterFd = -1;
  int slaveFd = -1;
  winsize size{};
  size.ws_row = static_cast<unsigned short>(options.rows);
  size.ws_col = static_cast<unsigned short>(options.columns);
  termios initial = options.mode.value_or(termios{});
  if (::openpty(&masterFd, &slaveFd, nullptr, options.mode ? &initial : nullptr, &size) < 0) fail("openpty");
  shared_->master.reset(masterFd);
  UniqueFd slave(slaveFd);
  ::fcntl(masterFd, F_SETFD, FD_CLOEXEC);
  ::fcntl(slaveFd, F_SETFD, FD_CLOEXEC);
  ::fcntl(masterFd, F_SETFL, ::fcntl(masterFd, F_GETFL) | O_NONBLOCK);
  // Read before the fork, so the program cannot have changed the mode yet.
  if (::tcgetattr(masterFd, &modeBefore_) < 0) fail("tcgetattr");

  // The destructor writes one byte into this pipe before it joins the reader.
  int stop[2];
  if (::pipe2(stop, O_CLOEXEC) < 0) fail("pipe2");
  shared_->stopRead.reset(stop[0]);
  shared_->stopWrite.reset(stop[1]);
  int report[2];
  if (::pipe2(report, O_CLOEXEC) < 0) fail("pipe2");
  UniqueFd reportRead(report[0]);
  UniqueFd reportWrite(report[1]);
  UniqueFd inputRead;
  UniqueFd inputWrite;
  if (options.input) {
    int input[2];
    if (::pipe2(input, O_CLOEXEC) < 0) fail("pipe2");
    inputRead.reset(input[0]);
    inputWrite.reset(input[1]);
    // The write below gives up at its deadline on a program that never reads.
    ::fcntl(input[1], F_SETFL, O_NONBLOCK);
  }
  controllingTerminal_ = options.controllingTerminal;

  // Whatever allocates or may throw is prepared before the fork; the child only uses the finished
  // pointers.
  const std::string path = findProgram(options.program.empty() ? argv.front() : options.program);
  std::vector<std::string> args = argv;
  std::vector<std::string> env = childEnvironment(options.environment);
  const std::vector<char*> argp = pointersTo(args);
  const std::vector<char*> envp = pointersTo(env);
  const char* cwd = options.workingDirectory.empty() ? nullptr : options.workingDirectory.c_str();

  // Taken before the fork, so no output or exit can be earlier than it.
  startedAt_ = Clock::now();
  pid_ = ::fork();
  if (pid_ < 0) fail("fork");
  if (pid_ == 0)
    becomeChild(slaveFd, inputRead.get(), options.controllingTerminal, report[1], path.c_str(), argp.data(),
                envp.data(), cwd, options.runAs);
  shared_->pid = pid_;
  // The parent's copies must go: an open slave would keep the output from ever ending, and an open
  // report writer would keep the read below from reaching end of file.
  slave.reset();
  reportWrite.reset();
  inputRead.reset();
  if (inputWrite && options.inputRepeats) {
    // Forked after those closes, so the feeder holds neither the slave nor the report's write end.
    feeder_ = ::fork();
    if (feeder_ < 0) fail("fork");
    if (feeder_ == 0) {
      // Ends with the program's end: the write then fails (SIGPIPE or EPIPE).
      ::signal(SIGPIPE, SIG_DFL);
      ::fcntl(inputWrite.get(), F_SETFL, 0);
      const std::string& bytes = *options.input;
      for (;;) {
        if (::write(inputWrite.get(), bytes.data(), bytes.size()) < 0 && errno != EINTR) ::_exit(0);
      }
    }
    // Leaves the feeder as the writer, and makes the test below skip the single write.
    inputWrite.reset();
  }
  if (inputWrite) {
    // SIGPIPE, should the program end before it reads everything, must not
    // end the test: the write then just fails.
    struct sigaction ignore {};
    struct sigaction previous {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &ignore, &previous);
    writeAll(inputWrite.get(), *options.input, Clock::now() + defaultTimeout);
    ::sigaction(SIGPIPE, &previous, nullptr);
    // Closing the last write end is what gives the program its end of input.
    inputWrite.reset();
  }

  int error = 0;
  ssize_t n;
  // Yields 0 bytes when the exec closed the pipe, or one whole int when the child reported an
  // error.
  do n = ::read(reportRead.get(), &error, sizeof error);
  while (n < 0 && errno == EINTR);
  if (n == sizeof error) {
    // A constructor that throws gets no destructor call, so the child is reaped here; no reader
    // exists yet to do it.
    int ignored;
    ::waitpid(pid_, &ignored, 0);
    shared_->reaped = true;
    errno = error;
    fail("cannot start " + path);
  }
#ifdef SYS_pidfd_open
  // Optional: if the kernel refuses, shared_->pidfd just stays unset.
  const long pidfd = ::syscall(SYS_pidfd_open, pid_, 0);
  if (pidfd >= 0) shared_->pidfd.reset(static_cast<int>(pidfd));
#endif
  // Captures the Shared object and not the session; it stays alive until the destructor has joined
  // this thread.
  shared_->reader = std::thread([shared = shared_.get()] { shared->read(); });
}

PtySession::~PtySession() {
  {
    // An unreaped child keeps its pid, so checking the flag and killing under one lock cannot hit
    // a stranger.
    const std::lock_guard lock(shared_->mutex);
    if (!shared_->reaped && pid_ > 0) {
      ::kill(-pid_, SIGKILL);
      ::kill(pid_, SIGKILL);
    }
  }
  if (shared_->reader.joinable()) {
    {
      std::unique_lock lock(shared_->mutex);
      // Gives the reader up to ten seconds to reap the killed child, so the stop byte does not
      // come before it had the chance.
      shared_->changed.wait_for(lock, defaultTimeout, [this] { return shared_->reaped; });
    }
    const char stop = 0;
    [[maybe_unused]] ssize_t n = ::write(shared_->stopWrite.get(), &stop, 1);
    shared_->reader.join();
  }
  // The reader has been joined or never ran, so the flag is read without the lock.
  if (!shared_->reaped && pid_ > 0) {
    int ignored;
    ::waitpid(pid_, &ignored, 0);
  }
  // The reader is not told of the feeder, so it is killed and reaped here.
  if (feeder_ > 0) {
    ::kill(feeder_, SIGKILL);
    int ignored;
    ::waitpid(feeder_, &ignored, 0);
  }
}

void PtySession::send(std::string_view bytes, std::chrono::milliseconds timeout) {
  // A mutex apart from the screen's: a blocked write does not hold up those who read the screen,
  // while two senders cannot mix their bytes.
  const std::lock_guard lock(shared_->writing);
  // A program that never reads would block us for ever: give up after the
  // timeout. Keys for a terminal nobody holds are dropped.
  writeAll(shared_->master.get(), bytes, Clock::now() + timeout);
}

}  // namespace svmenu::testing
