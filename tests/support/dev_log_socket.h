#pragma once
// A system logger of the test's own: a datagram socket bound at /dev/log, in
// a private /dev (support/private_dev.h), where the program then sends what
// it logs, by any account (the socket is 0666, as the system's is); or at a
// path of the test's choosing. Closed when it goes out of scope.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "posix/file_descriptor.h"

namespace svmenu::testing {

class DevLogSocket {
public:
  // The socket bound at `path`; none when it cannot be made or bound.
  static std::optional<DevLogSocket> bind(const std::string& path = "/dev/log");

  // Each datagram that has come and not been read yet, oldest first,
  // without waiting for more.
  std::vector<std::string> datagrams() const;

  // A logger that reads nothing: sends datagrams of its own to the socket
  // until its queue takes no more. Returns how many it took.
  int fill() const;

private:
  DevLogSocket(FileDescriptor socket, std::string path) : socket_(std::move(socket)), path_(std::move(path)) {}

  FileDescriptor socket_;
  std::string path_;
};

// A logger whose socket is a stream listener. Made with `accepting` false it
// never accepts a connection, and its queue of connections waiting to be
// accepted is full from the start (taken by connections of its own), as a
// logger that has stopped reading leaves it.
class StreamLogListener {
public:
  static std::optional<StreamLogListener> listen(const std::string& path, bool accepting);

  // With `accepting`: the bytes each connection sent so far (accepted now
  // where they wait), without waiting for more.
  std::string received();

private:
  explicit StreamLogListener(FileDescriptor socket) : socket_(std::move(socket)) {}

  FileDescriptor socket_;
  std::vector<FileDescriptor> connections_;  // accepted, or the queue's fillers
};

}  // namespace svmenu::testing
