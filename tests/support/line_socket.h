#pragma once
// A Unix stream socket spoken to a line at a time, as QEMU's monitor (QMP)
// and a guest's agent on a serial port speak.
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include "posix/file_descriptor.h"

namespace svmenu::testing {

class LineSocket {
public:
  // Connects to the socket at `path`, trying again until it exists and
  // listens or `timeout` has passed; std::nullopt then.
  static std::optional<LineSocket> connect(const std::filesystem::path& path, std::chrono::milliseconds timeout);

  // Writes the line and its newline. Throws std::runtime_error when the
  // other end is gone.
  void sendLine(const std::string& line);
  // The next line without its line end ("\n" or "\r\n"); std::nullopt when
  // none came within `timeout` or the other end closed.
  std::optional<std::string> readLine(std::chrono::milliseconds timeout);

private:
  explicit LineSocket(FileDescriptor socket) : socket_(std::move(socket)) {}

  FileDescriptor socket_;
  std::string buffered_;
};

}  // namespace svmenu::testing
