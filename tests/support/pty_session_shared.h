#pragma once
// What the files of PtySession (pty_session.h) share among themselves: the
// state its reader thread and its caller hold together, and the few calls on
// descriptors they both make. Not for tests.
#include <sys/resource.h>
#include <sys/types.h>
#include <unistd.h>

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "support/emulated_terminal.h"
#include "support/pty_session.h"

namespace svmenu::testing {

namespace pty {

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

// A std::runtime_error that names `what` and errno.
[[noreturn]] void fail(const std::string& what);

// The exit code, or 128 + the signal that ended the process; -1 otherwise.
int statusOf(int waitStatus);

// Writes all of `bytes` to a non-blocking descriptor, waiting for room until
// the deadline. False when the far side is gone or the deadline passed.
bool writeAll(int fd, std::string_view bytes, Clock::time_point deadline);

}  // namespace pty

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
  pty::UniqueFd master;
  pty::UniqueFd pidfd;
  pty::UniqueFd stopRead;
  pty::UniqueFd stopWrite;
  std::mutex writing;  // keeps replies and keys from interleaving
  std::thread reader;

  // Reaps the child once it has ended (WNOHANG), keeping its status and usage.
  void reapIfEnded();
  // One read's bytes: kept, shown on the emulator, its replies written back.
  void take(const char* bytes, std::size_t size);
  // Every holder of the terminal has closed it.
  void endOutput();
  // The reader thread: the master's output and the child's end, until the
  // stop pipe is written.
  void read();
};

}  // namespace svmenu::testing
