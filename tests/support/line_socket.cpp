/*
 * Exchanges newline-ended text over a Unix stream socket, with deadlines on connecting and
 * reading. Received bytes gather in a buffer that outlives each read, because a stream keeps no
 * line boundaries: one chunk may hold several lines or only part of one.
 */
#include "support/line_socket.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <thread>

namespace svmenu::testing {

using Clock = std::chrono::steady_clock;

std::optional<LineSocket> LineSocket::connect(const std::filesystem::path& path, std::chrono::milliseconds timeout) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // Equal length is refused too, since strcpy below also needs room for the NUL.
  if (path.string().size() >= sizeof address.sun_path) throw std::runtime_error("socket path too long: " + path.string());
  std::strcpy(address.sun_path, path.c_str());
  const auto end = Clock::now() + timeout;
  for (;;) {
    // Each try takes a new socket, as POSIX leaves a socket's state unspecified after a failed
    // connect.
    FileDescriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!socket) throw std::runtime_error("socket: " + std::string(std::strerror(errno)));
    if (::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
      return LineSocket(std::move(socket));
    // Checked after the attempt, so even a zero timeout tries once.
    if (Clock::now() >= end) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

void LineSocket::sendLine(const std::string& line) {
  const std::string bytes = line + "\n";
  for (std::size_t sent = 0; sent < bytes.size();) {
    // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a closed peer into
    // an error instead of a SIGPIPE that could end the test.
    const ssize_t n = ::send(socket_.get(), bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw std::runtime_error("the socket's other end is gone");
    sent += static_cast<std::size_t>(n);
  }
}

std::optional<std::string> LineSocket::readLine(std::chrono::milliseconds timeout) {
  const auto end = Clock::now() + timeout;
  for (;;) {
    // The buffer is searched before the clock is read, so a line already received is returned even
    // with a zero timeout.
    if (const auto newline = buffered_.find('\n'); newline != std::string::npos) {
      std::string line = buffered_.substr(0, newline);
      buffered_.erase(0, newline + 1);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      return line;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
    // Also keeps a negative value from poll, which would wait without limit.
    if (left.count() <= 0) return std::nullopt;
    pollfd waiting{socket_.get(), POLLIN, 0};
    const int ready = ::poll(&waiting, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return std::nullopt;
    char chunk[65536];
    const ssize_t got = ::recv(socket_.get(), chunk, sizeof chunk, 0);
    if (got < 0 && errno == EINTR) continue;
    // An unfinished line is not returned, but stays buffered, as it does after a timeout, where a
    // later call can complete it.
    if (got <= 0) return std::nullopt;
    buffered_.append(chunk, static_cast<std::size_t>(got));
  }
}

}  // namespace svmenu::testing
