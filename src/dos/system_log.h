#pragma once
// The host's system log, as the job log (menu/job_log.h) writes to it: one
// finished text at a time, at one of three priorities. Each platform has its
// own (posix/syslog_system_log.h, the Application event log on Windows).
#include <string>

namespace svmenu {

enum class LogPriority {
  info,     // a job started or ended well, the menu's start and end
  warning,  // a job that failed or was refused
  error,    // a fatal error, a settings file that stops a login
};

class SystemLog {
public:
  virtual ~SystemLog() = default;

  // Delivers one message. A log that is missing or full drops it without a
  // word, and never throws: nothing on the screen or in the run depends on
  // it.
  virtual void write(LogPriority priority, const std::string& text) = 0;
};

// A log that keeps nothing.
class NoSystemLog final : public SystemLog {
public:
  void write(LogPriority, const std::string&) override {}
};

}  // namespace svmenu
