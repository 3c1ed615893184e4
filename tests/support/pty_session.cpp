#include "support/pty_session.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace svmenu::testing {

namespace {

using Clock = PtySession::Clock;

// One file descriptor, closed with its owner.
class UniqueFd {
public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  ~UniqueFd() { reset(); }
  UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    if (this != &other) {
      reset();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  void reset(int fd = -1) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }

private:
  int fd_ = -1;
};

[[noreturn]] void fail(const std::string& what) {
  throw std::runtime_error(what + ": " + std::strerror(errno));
}

int statusOf(int waitStatus) {
  if (WIFEXITED(waitStatus)) return WEXITSTATUS(waitStatus);
  if (WIFSIGNALED(waitStatus)) return 128 + WTERMSIG(waitStatus);
  return -1;
}

// Writes all of `bytes` to a non-blocking descriptor, waiting for room until
// the deadline. False when the far side is gone or the deadline passed.
bool writeAll(int fd, std::string_view bytes, Clock::time_point deadline) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN) return false;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return false;
    pollfd p{fd, POLLOUT, 0};
    ::poll(&p, 1, static_cast<int>(left.count()));
  }
  return true;
}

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
  for (const auto& [name, value] : changes) apply(name, value);
  return entries;
}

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
    const int error = errno;
    [[maybe_unused]] ssize_t n = ::write(report, &error, sizeof error);
    ::_exit(127);
  };
  struct sigaction defaults {};
  defaults.sa_handler = SIG_DFL;
  for (int number = 1; number < NSIG; ++number) ::sigaction(number, &defaults, nullptr);
  sigset_t none;
  ::sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);

  if (controllingTerminal) {
    if (::setsid() < 0) die();
    if (::ioctl(slave, TIOCSCTTY, 0) < 0) die();
  } else if (::setpgid(0, 0) < 0) {
    die();
  }
  for (int fd = 0; fd <= 2; ++fd)
    if (::dup2(fd == 0 && input >= 0 ? input : slave, fd) < 0) die();
  if (slave > 2) ::close(slave);
  if (input > 2) ::close(input);
  // Nothing else of this process reaches the program.
#ifdef SYS_close_range
  if (::syscall(SYS_close_range, 3u, ~0u, 4u /* CLOSE_RANGE_CLOEXEC */) != 0)
#endif
    for (int fd = 3; fd < 1024; ++fd) ::fcntl(fd, F_SETFD, FD_CLOEXEC);
  if (runAs && (::setgroups(0, nullptr) < 0 || ::setgid(runAs->second) < 0 || ::setuid(runAs->first) < 0)) die();
  if (workingDirectory && ::chdir(workingDirectory) < 0) die();
  ::execve(path, argv, envp);
  die();
  ::_exit(127);
}

}  // namespace

struct PtySession::Shared {
  Shared(int rows, int columns) : emulator(rows, columns) {}

  mutable std::mutex mutex;
  std::condition_variable changed;
  EmulatedTerminal emulator;
  std::string output;      // the kept bytes
  std::size_t received = 0;  // every byte, kept or not
  std::size_t outputLimit = static_cast<std::size_t>(-1);
  std::vector<OutputChunk> chunks;
  bool outputEnded = false;
  bool reaped = false;
  int status = -1;
  rusage usage{};
  Clock::time_point exitedAt;

  pid_t pid = -1;
  bool answerQueries = true;
  UniqueFd master;
  UniqueFd pidfd;
  UniqueFd stopRead;
  UniqueFd stopWrite;
  std::mutex writing;  // keeps replies and keys from interleaving
  std::thread reader;

  void reapIfEnded() {
    const std::lock_guard lock(mutex);
    if (reaped) return;
    int waitStatus = 0;
    rusage used{};
    const pid_t got = ::wait4(pid, &waitStatus, WNOHANG, &used);
    if (got == pid || (got < 0 && errno == ECHILD)) {
      reaped = true;
      status = got == pid ? statusOf(waitStatus) : -1;
      usage = used;
      exitedAt = Clock::now();
      changed.notify_all();
    }
  }

  void take(const char* bytes, std::size_t size) {
    std::string replies;
    {
      const std::lock_guard lock(mutex);
      chunks.push_back(OutputChunk{received, size, Clock::now()});
      received += size;
      if (output.size() < outputLimit) output.append(bytes, std::min(size, outputLimit - output.size()));
      emulator.feed(std::string_view(bytes, size));
      replies = emulator.takeReplies();
    }
    changed.notify_all();
    if (answerQueries && !replies.empty()) {
      const std::lock_guard lock(writing);
      writeAll(master.get(), replies, Clock::now() + std::chrono::seconds(1));
    }
  }

  void endOutput() {
    const std::lock_guard lock(mutex);
    outputEnded = true;
    changed.notify_all();
  }

  void read() {
    std::vector<char> buffer(1 << 16);
    bool masterOpen = true;
    for (;;) {
      bool ended;
      {
        const std::lock_guard lock(mutex);
        ended = reaped;
      }
      if (ended && !masterOpen) return;
      pollfd fds[3];
      nfds_t count = 0;
      fds[count++] = {stopRead.get(), POLLIN, 0};
      const nfds_t masterAt = count;
      if (masterOpen) fds[count++] = {master.get(), POLLIN, 0};
      const nfds_t pidAt = count;
      const bool watchPid = !ended && pidfd;
      if (watchPid) fds[count++] = {pidfd.get(), POLLIN, 0};
      // Without a pidfd (an old kernel) the child is looked at every 10 ms.
      const int timeout = !ended && !pidfd ? 10 : -1;
      const int ready = ::poll(fds, count, timeout);
      if (ready < 0) {
        if (errno == EINTR) continue;
        return;
      }
      if (fds[0].revents != 0) return;
      if (masterOpen && fds[masterAt].revents != 0) {
        const ssize_t n = ::read(master.get(), buffer.data(), buffer.size());
        if (n > 0) {
          take(buffer.data(), static_cast<std::size_t>(n));
        } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
          // EIO: no process holds the slave any more.
          masterOpen = false;
          endOutput();
        }
      }
      if (!ended && (!watchPid || fds[pidAt].revents != 0)) reapIfEnded();
    }
  }
};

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
  if (::tcgetattr(masterFd, &modeBefore_) < 0) fail("tcgetattr");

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

  const std::string path = findProgram(options.program.empty() ? argv.front() : options.program);
  std::vector<std::string> args = argv;
  std::vector<std::string> env = childEnvironment(options.environment);
  const std::vector<char*> argp = pointersTo(args);
  const std::vector<char*> envp = pointersTo(env);
  const char* cwd = options.workingDirectory.empty() ? nullptr : options.workingDirectory.c_str();

  startedAt_ = Clock::now();
  pid_ = ::fork();
  if (pid_ < 0) fail("fork");
  if (pid_ == 0)
    becomeChild(slaveFd, inputRead.get(), options.controllingTerminal, report[1], path.c_str(), argp.data(),
                envp.data(), cwd, options.runAs);
  shared_->pid = pid_;
  slave.reset();
  reportWrite.reset();
  inputRead.reset();
  if (inputWrite && options.inputRepeats) {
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
    inputWrite.reset();
  }

  int error = 0;
  ssize_t n;
  do n = ::read(reportRead.get(), &error, sizeof error);
  while (n < 0 && errno == EINTR);
  if (n == sizeof error) {
    int ignored;
    ::waitpid(pid_, &ignored, 0);
    shared_->reaped = true;
    errno = error;
    fail("cannot start " + path);
  }
#ifdef SYS_pidfd_open
  const long pidfd = ::syscall(SYS_pidfd_open, pid_, 0);
  if (pidfd >= 0) shared_->pidfd.reset(static_cast<int>(pidfd));
#endif
  shared_->reader = std::thread([shared = shared_.get()] { shared->read(); });
}

PtySession::~PtySession() {
  {
    const std::lock_guard lock(shared_->mutex);
    if (!shared_->reaped && pid_ > 0) {
      ::kill(-pid_, SIGKILL);
      ::kill(pid_, SIGKILL);
    }
  }
  if (shared_->reader.joinable()) {
    {
      std::unique_lock lock(shared_->mutex);
      shared_->changed.wait_for(lock, defaultTimeout, [this] { return shared_->reaped; });
    }
    const char stop = 0;
    [[maybe_unused]] ssize_t n = ::write(shared_->stopWrite.get(), &stop, 1);
    shared_->reader.join();
  }
  if (!shared_->reaped && pid_ > 0) {
    int ignored;
    ::waitpid(pid_, &ignored, 0);
  }
  if (feeder_ > 0) {
    ::kill(feeder_, SIGKILL);
    int ignored;
    ::waitpid(feeder_, &ignored, 0);
  }
}

void PtySession::send(std::string_view bytes, std::chrono::milliseconds timeout) {
  const std::lock_guard lock(shared_->writing);
  // A program that never reads would block us for ever: give up after the
  // timeout. Keys for a terminal nobody holds are dropped.
  writeAll(shared_->master.get(), bytes, Clock::now() + timeout);
}

bool PtySession::waitUntil(const Condition& condition, std::chrono::milliseconds timeout) {
  std::unique_lock lock(shared_->mutex);
  shared_->changed.wait_for(lock, timeout, [&] { return condition(shared_->emulator) || shared_->outputEnded; });
  return condition(shared_->emulator);
}

bool PtySession::waitForText(int row, std::string_view text, std::chrono::milliseconds timeout) {
  return waitUntil(rowShows(row, text), timeout);
}

bool PtySession::waitUntilQuiet(std::chrono::milliseconds quiet, std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  std::unique_lock lock(shared_->mutex);
  for (;;) {
    const auto last = shared_->chunks.empty() ? startedAt_ : shared_->chunks.back().at;
    const auto now = Clock::now();
    if (now - last >= quiet) return true;
    if (now >= deadline) return false;
    shared_->changed.wait_until(lock, std::min(last + quiet, deadline));
  }
}

void PtySession::inspect(const std::function<void(const EmulatedTerminal&)>& look) const {
  const std::lock_guard lock(shared_->mutex);
  look(shared_->emulator);
}

std::string PtySession::rowText(int row) const {
  const std::lock_guard lock(shared_->mutex);
  return shared_->emulator.rowText(row);
}

TerminalCell PtySession::cell(int row, int column) const {
  const std::lock_guard lock(shared_->mutex);
  return shared_->emulator.cell(row, column);
}

Position PtySession::cursor() const {
  const std::lock_guard lock(shared_->mutex);
  return shared_->emulator.cursor();
}

bool PtySession::cursorVisible() const {
  const std::lock_guard lock(shared_->mutex);
  return shared_->emulator.cursorVisible();
}

int PtySession::bells() const {
  const std::lock_guard lock(shared_->mutex);
  return shared_->emulator.bells();
}

std::vector<PtySession::Clock::time_point> PtySession::bellTimes() const {
  const std::lock_guard lock(shared_->mutex);
  return shared_->emulator.bellTimes();
}

std::string PtySession::screenText() const {
  const std::lock_guard lock(shared_->mutex);
  std::string text;
  for (int row = 1; row <= shared_->emulator.rows(); ++row) {
    if (row < 10) text += ' ';
    text += std::to_string(row);
    text += '|';
    text += shared_->emulator.rowText(row);
    text += "|\n";
  }
  return text;
}

std::string PtySession::differences(const Screen& model, int rows) const {
  const std::lock_guard lock(shared_->mutex);
  return testing::differences(shared_->emulator, model, rows);
}

OutputMark PtySession::mark() const {
  const std::lock_guard lock(shared_->mutex);
  return OutputMark{shared_->received, shared_->chunks.size()};
}

std::string PtySession::output() const {
  const std::lock_guard lock(shared_->mutex);
  return shared_->output;
}

std::size_t PtySession::outputSize() const {
  const std::lock_guard lock(shared_->mutex);
  return shared_->received;
}

std::string PtySession::outputSince(OutputMark mark) const {
  const std::lock_guard lock(shared_->mutex);
  return mark.bytes < shared_->output.size() ? shared_->output.substr(mark.bytes) : std::string();
}

std::vector<OutputChunk> PtySession::chunksSince(OutputMark mark) const {
  const std::lock_guard lock(shared_->mutex);
  if (mark.chunks >= shared_->chunks.size()) return {};
  return {shared_->chunks.begin() + static_cast<std::ptrdiff_t>(mark.chunks), shared_->chunks.end()};
}

std::optional<int> PtySession::waitForExit(std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  std::unique_lock lock(shared_->mutex);
  if (!shared_->changed.wait_until(lock, deadline, [this] { return shared_->reaped; })) return std::nullopt;
  // The last bytes may still be on their way through the pty; a descendant
  // that keeps the terminal open is given a moment only.
  const auto drained = std::min(deadline, Clock::now() + std::chrono::milliseconds(500));
  shared_->changed.wait_until(lock, drained, [this] { return shared_->outputEnded; });
  return shared_->status;
}

std::optional<int> PtySession::exitStatus() const {
  const std::lock_guard lock(shared_->mutex);
  if (!shared_->reaped) return std::nullopt;
  return shared_->status;
}

bool PtySession::running() const {
  const std::lock_guard lock(shared_->mutex);
  return !shared_->reaped;
}

std::optional<rusage> PtySession::usage() const {
  const std::lock_guard lock(shared_->mutex);
  if (!shared_->reaped) return std::nullopt;
  return shared_->usage;
}

std::optional<PtySession::Clock::time_point> PtySession::exitedAt() const {
  const std::lock_guard lock(shared_->mutex);
  if (!shared_->reaped) return std::nullopt;
  return shared_->exitedAt;
}

void PtySession::signal(int number) {
  const std::lock_guard lock(shared_->mutex);
  if (!shared_->reaped) ::kill(pid_, number);
}

void PtySession::signalGroup(int number) {
  const std::lock_guard lock(shared_->mutex);
  if (!shared_->reaped) ::kill(-pid_, number);
}

bool PtySession::waitUntilStopped(std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  const std::string statPath = "/proc/" + std::to_string(pid_) + "/stat";
  for (;;) {
    {
      const std::lock_guard lock(shared_->mutex);
      if (shared_->reaped) return false;
      std::ifstream stat(statPath);
      std::string line;
      std::getline(stat, line);
      // The state follows the command name, which is in parentheses and may
      // itself hold blanks and parentheses.
      const std::size_t close = line.rfind(')');
      if (close != std::string::npos && close + 2 < line.size()) {
        const char state = line[close + 2];
        if (state == 'T' || state == 't') return true;
      }
    }
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

void PtySession::resize(int rows, int columns) {
  {
    const std::lock_guard lock(shared_->mutex);
    shared_->emulator.resize(rows, columns);
  }
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  if (::ioctl(shared_->master.get(), TIOCSWINSZ, &size) < 0) fail("TIOCSWINSZ");
  if (!controllingTerminal_) signal(SIGWINCH);
}

std::optional<termios> PtySession::mode() const {
  termios now{};
  if (::tcgetattr(shared_->master.get(), &now) < 0) return std::nullopt;
  return now;
}

PtySession::Condition rowShows(int row, std::string_view text) {
  return [row, wanted = std::string(text)](const EmulatedTerminal& terminal) {
    return row >= 1 && row <= terminal.rows() && terminal.rowText(row).find(wanted) != std::string::npos;
  };
}

PtySession::Condition anyRowShows(std::string_view text) {
  return [wanted = std::string(text)](const EmulatedTerminal& terminal) {
    for (int row = 1; row <= terminal.rows(); ++row) {
      if (terminal.rowText(row).find(wanted) != std::string::npos) return true;
    }
    return false;
  };
}

bool sameMode(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
         std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 && ::cfgetispeed(&a) == ::cfgetispeed(&b) &&
         ::cfgetospeed(&a) == ::cfgetospeed(&b);
}

std::string describeMode(const termios& mode) {
  char text[96];
  std::snprintf(text, sizeof text, "iflag %#o oflag %#o cflag %#o lflag %#o cc", static_cast<unsigned>(mode.c_iflag),
                static_cast<unsigned>(mode.c_oflag), static_cast<unsigned>(mode.c_cflag),
                static_cast<unsigned>(mode.c_lflag));
  std::string out = text;
  for (const cc_t c : mode.c_cc) {
    out += ' ';
    out += std::to_string(c);
  }
  return out;
}

}  // namespace svmenu::testing
