/*
 * Speaks QMP as lines of JSON built by hand. Each operation goes through execute, which sends one
 * request and reads lines until its answer comes; connect must have negotiated the capabilities
 * before any other command is accepted.
 */
#include "support/qmp_connection.h"

#include <cstdio>
#include <stdexcept>

namespace svmenu::testing {

namespace {
constexpr std::chrono::seconds answerWait{30};
}

std::string jsonString(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

std::optional<QmpConnection> QmpConnection::connect(const std::filesystem::path& socket,
                                                    std::chrono::milliseconds timeout) {
  auto line = LineSocket::connect(socket, timeout);
  if (!line) return std::nullopt;
  QmpConnection qmp(std::move(*line));
  const auto greeting = qmp.socket_.readLine(timeout);
  if (!greeting || greeting->find("\"QMP\"") == std::string::npos) return std::nullopt;
  qmp.execute("qmp_capabilities");
  return qmp;
}

std::string QmpConnection::execute(const std::string& command, const std::string& arguments) {
  std::string request = "{\"execute\": " + jsonString(command);
  if (!arguments.empty()) request += ", \"arguments\": " + arguments;
  socket_.sendLine(request + "}");
  for (;;) {
    const auto answer = socket_.readLine(answerWait);
    if (!answer) throw std::runtime_error("QEMU gave no answer to " + command);
    // Answers are told from events by how the line begins, so a "return" deeper inside an event is
    // not mistaken for one.
    if (answer->rfind("{\"return\"", 0) == 0) return *answer;
    if (answer->rfind("{\"error\"", 0) == 0) throw std::runtime_error(command + ": " + *answer);
    // An event ({"timestamp": ..., "event": ...}): not the answer.
  }
}

void QmpConnection::sendKey(const std::vector<std::string>& qcodes) {
  std::string keys;
  for (const std::string& code : qcodes) {
    if (!keys.empty()) keys += ", ";
    // For "ctrl" and "c" the list holds two qcode objects with a comma between them.
    keys += "{\"type\": \"qcode\", \"data\": " + jsonString(code) + "}";
  }
  execute("send-key", "{\"keys\": [" + keys + "]}");
}

void QmpConnection::screendump(const std::filesystem::path& png) {
  execute("screendump", "{\"filename\": " + jsonString(png.string()) + ", \"format\": \"png\"}");
}

}  // namespace svmenu::testing
