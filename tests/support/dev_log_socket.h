#pragma once
// A system logger of the test's own: a datagram socket bound at /dev/log, in
// a private /dev (support/private_dev.h), where syslog(3) then sends what the
// program logs, by any account (the socket is 0666, as the system's is).
// Closed when it goes out of scope.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "posix/file_descriptor.h"

namespace svmenu::testing {

class DevLogSocket {
public:
  // The socket bound at /dev/log; none when it cannot be made or bound.
  static std::optional<DevLogSocket> bind();

  // Each datagram that has come and not been read yet, oldest first,
  // without waiting for more.
  std::vector<std::string> datagrams() const;

private:
  explicit DevLogSocket(FileDescriptor socket) : socket_(std::move(socket)) {}

  FileDescriptor socket_;
};

}  // namespace svmenu::testing
