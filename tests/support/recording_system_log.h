#pragma once
// A system log that keeps each message, for tests of what the job log writes.
#include <ostream>
#include <string>
#include <vector>

#include "dos/system_log.h"

namespace svmenu::testing {

struct LoggedMessage {
  LogPriority priority;
  std::string text;
  bool operator==(const LoggedMessage&) const = default;
};

// How a test's failure shows a message: its priority's number and its text.
inline void PrintTo(const LoggedMessage& message, std::ostream* out) {
  *out << "{" << static_cast<int>(message.priority) << ", \"" << message.text << "\"}";
}

class RecordingSystemLog final : public SystemLog {
public:
  void write(LogPriority priority, const std::string& text) override { messages.push_back({priority, text}); }

  std::vector<LoggedMessage> messages;
};

}  // namespace svmenu::testing
