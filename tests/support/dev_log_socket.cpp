/*
 * Provides Unix-domain sockets that stand in for a system logger, as a datagram receiver or as a
 * stream listener. Both are made through static functions that return nothing on failure, so an
 * existing object holds a bound socket. Reading never waits: datagrams and received take what has
 * arrived and return. Each kind can also be made to refuse more input, by fill for datagrams and
 * by a full connection queue for streams.
 */
#include "support/dev_log_socket.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <cerrno>
#include <cstring>

namespace svmenu::testing {

namespace {

std::optional<sockaddr_un> addressOf(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The path must leave room for its terminating NUL: with Linux's 108-byte sun_path, 107
  // characters fit and 108 are refused.
  if (path.size() >= sizeof address.sun_path) return std::nullopt;
  std::strcpy(address.sun_path, path.c_str());
  return address;
}

const sockaddr* asSockaddr(const sockaddr_un& address) { return reinterpret_cast<const sockaddr*>(&address); }

}  // namespace

std::optional<DevLogSocket> DevLogSocket::bind(const std::string& path) {
  const std::optional<sockaddr_un> address = addressOf(path);
  if (!address) return std::nullopt;
  FileDescriptor socket(::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0));
  if (!socket) return std::nullopt;
  // Binding creates the socket's file and fails when something already exists at the path.
  if (::bind(socket.get(), asSockaddr(*address), sizeof *address) != 0) return std::nullopt;
  // Every account may log, as at the system's own /dev/log.
  if (::chmod(path.c_str(), 0666) != 0) return std::nullopt;
  return DevLogSocket(std::move(socket), path);
}

std::vector<std::string> DevLogSocket::datagrams() const {
  std::vector<std::string> all;
  char datagram[4096];
  for (;;) {
    // A datagram longer than the buffer is cut to 4096 bytes and its rest is lost. An empty one
    // gives n = 0 and is kept as an empty string; only a negative result ends the loop.
    const ssize_t n = ::recv(socket_.get(), datagram, sizeof datagram, MSG_DONTWAIT);
    if (n < 0) break;
    all.emplace_back(datagram, static_cast<std::size_t>(n));
  }
  return all;
}

int DevLogSocket::fill() const {
  const std::optional<sockaddr_un> address = addressOf(path_);
  // A second socket does the sending, so the datagrams queue up at the bound socket as any
  // program's would. A result of 0 can also mean that this client could not connect.
  FileDescriptor client(::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0));
  if (!address || !client || ::connect(client.get(), asSockaddr(*address), sizeof *address) != 0) return 0;
  const std::string filler(200, 'f');
  int sent = 0;
  while (::send(client.get(), filler.data(), filler.size(), MSG_DONTWAIT) >= 0) ++sent;
  return sent;
}

std::optional<StreamLogListener> StreamLogListener::listen(const std::string& path, bool accepting) {
  const std::optional<sockaddr_un> address = addressOf(path);
  if (!address) return std::nullopt;
  FileDescriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!socket || ::bind(socket.get(), asSockaddr(*address), sizeof *address) != 0) return std::nullopt;
  // A backlog of 0 keeps the queue as short as the kernel allows, so that few fillers are needed
  // below.
  if (::listen(socket.get(), accepting ? 16 : 0) != 0) return std::nullopt;
  StreamLogListener listener(std::move(socket));
  if (!accepting) {
    // Connections of its own until the kernel takes no more: a blocking
    // connect would now wait for an accept that never comes.
    for (int i = 0; i < 64; ++i) {
      FileDescriptor filler(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
      if (!filler) return std::nullopt;
      if (::connect(filler.get(), asSockaddr(*address), sizeof *address) != 0) {
        // For a non-blocking Unix stream socket, EAGAIN means that the listener's queue is full,
        // which is the state wanted here. Any other error, or 64 connections without a refusal,
        // counts as failure.
        if (errno == EAGAIN) return listener;
        return std::nullopt;
      }
      listener.connections_.push_back(std::move(filler));
    }
    return std::nullopt;
  }
  return listener;
}

std::string StreamLogListener::received() {
  for (;;) {
    // The listening socket is non-blocking, so accept4 fails at once when no connection is
    // waiting, and that ends the loop.
    FileDescriptor connection(::accept4(socket_.get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
    if (!connection) break;
    connections_.push_back(std::move(connection));
  }
  std::string bytes;
  char buffer[4096];
  for (const FileDescriptor& connection : connections_) {
    for (;;) {
      const ssize_t n = ::recv(connection.get(), buffer, sizeof buffer, MSG_DONTWAIT);
      // Zero means the peer has closed and a negative result that nothing is waiting; both move on
      // to the next connection. Connections stay in the list, so a later call picks up what they
      // send afterwards. Bytes are grouped by connection, not by time of arrival.
      if (n <= 0) break;
      bytes.append(buffer, static_cast<std::size_t>(n));
    }
  }
  return bytes;
}

}  // namespace svmenu::testing
