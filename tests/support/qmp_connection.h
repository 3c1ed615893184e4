#pragma once
// QEMU's machine protocol (QMP) over its Unix socket: a command a line, its
// answer a line, with the events that come between skipped.
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/line_socket.h"

namespace svmenu::testing {

class QmpConnection {
public:
  // Connects and leaves the greeting's capabilities negotiation behind;
  // std::nullopt when QEMU does not answer within `timeout`.
  static std::optional<QmpConnection> connect(const std::filesystem::path& socket, std::chrono::milliseconds timeout);

  // Runs a command with its arguments (a JSON object, "" for none) and gives
  // its answer line. Throws std::runtime_error on an error answer or none.
  std::string execute(const std::string& command, const std::string& arguments = "");

  // The keys, by QEMU's key codes ("f5", "ctrl", "backslash", "kp_1"),
  // pressed in order and released together: one keystroke of the guest's
  // PS/2 keyboard.
  void sendKey(const std::vector<std::string>& qcodes);
  // What the guest's display shows, as a PNG file.
  void screendump(const std::filesystem::path& png);

private:
  explicit QmpConnection(LineSocket socket) : socket_(std::move(socket)) {}

  LineSocket socket_;
};

// A text as a JSON string, quotes included.
std::string jsonString(const std::string& text);

}  // namespace svmenu::testing
