// PtySession's reader thread: it takes what the program writes into the
// emulator and the raw record, answers the emulator's queries, and reaps the
// child when it ends.
#include <poll.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "support/pty_session_shared.h"

namespace svmenu::testing {

namespace pty {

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

}  // namespace pty

using pty::statusOf;
using pty::writeAll;

void PtySession::Shared::reapIfEnded() {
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

void PtySession::Shared::take(const char* bytes, std::size_t size) {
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

void PtySession::Shared::endOutput() {
  const std::lock_guard lock(mutex);
  outputEnded = true;
  changed.notify_all();
}

void PtySession::Shared::read() {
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

}  // namespace svmenu::testing
