#include "support/dev_log_socket.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <cstring>

namespace svmenu::testing {

std::optional<DevLogSocket> DevLogSocket::bind() {
  FileDescriptor socket(::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0));
  if (!socket) return std::nullopt;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strcpy(address.sun_path, "/dev/log");
  if (::bind(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) return std::nullopt;
  // Every account may log, as at the system's own /dev/log.
  if (::chmod(address.sun_path, 0666) != 0) return std::nullopt;
  return DevLogSocket(std::move(socket));
}

std::vector<std::string> DevLogSocket::datagrams() const {
  std::vector<std::string> all;
  char datagram[2048];
  for (;;) {
    const ssize_t n = ::recv(socket_.get(), datagram, sizeof datagram, MSG_DONTWAIT);
    if (n < 0) break;
    all.emplace_back(datagram, static_cast<std::size_t>(n));
  }
  return all;
}

}  // namespace svmenu::testing
