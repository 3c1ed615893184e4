#pragma once
// The system log on a POSIX host: syslog(3), ident "svmenu" with the pid,
// facility LOG_USER. Where no logger listens on /dev/log, syslog(3) drops the
// message, and nothing is written anywhere else (no LOG_CONS, no
// LOG_PERROR): the screen never shows it.
#include <string>

#include "dos/system_log.h"

namespace svmenu {

// syslog's priority for one of the log's.
int syslogPriority(LogPriority priority);

// openlog(3) for the life of the object, closelog(3) at its end. One at a
// time: syslog(3) has one ident per process.
class SyslogSystemLog final : public SystemLog {
public:
  SyslogSystemLog();
  ~SyslogSystemLog() override;
  SyslogSystemLog(const SyslogSystemLog&) = delete;
  SyslogSystemLog& operator=(const SyslogSystemLog&) = delete;

  // syslog(priority, "%s", text): the text is never a format.
  void write(LogPriority priority, const std::string& text) override;
};

}  // namespace svmenu
