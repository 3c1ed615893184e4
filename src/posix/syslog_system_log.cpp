#include "posix/syslog_system_log.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "posix/syslog_line.h"

namespace svmenu {

namespace {

std::tm localTimeNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  return local;
}

// Waits, at most until the deadline, for room to write on `fd`.
bool waitWritable(int fd, std::chrono::steady_clock::time_point deadline) {
  for (;;) {
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) return false;
    pollfd entry{fd, POLLOUT, 0};
    const int ready = ::poll(&entry, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    return ready > 0;
  }
}

bool isBusy(int error) { return error == EAGAIN || error == EWOULDBLOCK || error == ENOBUFS; }

}  // namespace

void SyslogSystemLog::write(LogPriority priority, const std::string& text) {
  const Clock::time_point deadline = Clock::now() + streamPatience;
  const std::string line = syslogLine(priority, withLostLines(text, lost_), localTimeNow(), ::getpid());
  if (deliver(line, deadline)) {
    lost_ = 0;
  } else {
    ++lost_;
  }
}

// Once on the connection there is; where that is lost (the logger was
// restarted), once more on a new one.
bool SyslogSystemLog::deliver(const std::string& line, Clock::time_point deadline) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (!socket_ && !connect(deadline)) return false;
    const Sent sent = stream_ ? sendOnStream(line, deadline) : sendDatagram(line);
    if (sent == Sent::whole) return true;
    if (sent == Sent::busy) return false;
    socket_.close();
    if (sent == Sent::cut) return false;
  }
  return false;
}

bool SyslogSystemLog::connect(Clock::time_point deadline) {
  LoggerConnection connection = connectToLogger(path_, deadline);
  if (!connection.socket) return false;
  socket_ = std::move(connection.socket);
  stream_ = connection.stream;
  return true;
}

LoggerConnection connectToLogger(const std::string& path, std::chrono::steady_clock::time_point deadline) {
  LoggerConnection connection;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) {
    connection.error = ENAMETOOLONG;
    return connection;
  }
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const auto* named = reinterpret_cast<const sockaddr*>(&address);
  // Not inherited by the jobs' commands, and never a wait.
  FileDescriptor datagram(::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!datagram) {
    connection.error = errno;
    return connection;
  }
  if (::connect(datagram.get(), named, sizeof address) == 0) {
    connection.socket = std::move(datagram);
    return connection;
  }
  connection.error = errno;
  // EPROTOTYPE: /dev/log is a stream socket.
  if (connection.error != EPROTOTYPE) return connection;
  FileDescriptor stream(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!stream) {
    connection.error = errno;
    return connection;
  }
  if (::connect(stream.get(), named, sizeof address) != 0) {
    connection.error = errno;
    // EAGAIN on Linux: the listener's queue of connections is full, which
    // no wait of ours would empty in time.
    if (connection.error != EINPROGRESS && connection.error != EINTR) return connection;
    if (!waitWritable(stream.get(), deadline)) {
      connection.error = ETIMEDOUT;
      return connection;
    }
    int error = 0;
    socklen_t size = sizeof error;
    if (::getsockopt(stream.get(), SOL_SOCKET, SO_ERROR, &error, &size) != 0) error = errno;
    if (error != 0) {
      connection.error = error;
      return connection;
    }
  }
  connection.socket = std::move(stream);
  connection.stream = true;
  connection.error = 0;
  return connection;
}

SyslogSystemLog::Sent SyslogSystemLog::sendDatagram(const std::string& line) {
  for (;;) {
    const ssize_t n = ::send(socket_.get(), line.data(), line.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    if (n >= 0) return Sent::whole;
    if (errno == EINTR) continue;
    return isBusy(errno) ? Sent::busy : Sent::gone;
  }
}

// The line and its NUL, whole or not at all: a line cut short would run
// into the next one.
SyslogSystemLog::Sent SyslogSystemLog::sendOnStream(const std::string& line, Clock::time_point deadline) {
  const std::size_t size = line.size() + 1;  // c_str()'s NUL ends the line
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::send(socket_.get(), line.c_str() + done, size - done, MSG_DONTWAIT | MSG_NOSIGNAL);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    const bool busy = n < 0 && isBusy(errno);
    if (busy && waitWritable(socket_.get(), deadline)) continue;
    if (done > 0) return Sent::cut;
    return busy ? Sent::busy : Sent::gone;
  }
  return Sent::whole;
}

}  // namespace svmenu
