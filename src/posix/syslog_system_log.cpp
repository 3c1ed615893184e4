#include "posix/syslog_system_log.h"

#include <syslog.h>

namespace svmenu {

int syslogPriority(LogPriority priority) {
  switch (priority) {
    case LogPriority::info: return LOG_INFO;
    case LogPriority::warning: return LOG_WARNING;
    case LogPriority::error: return LOG_ERR;
  }
  return LOG_INFO;
}

// The connection to the logger is made at the first message; glibc opens its
// socket close-on-exec, so the jobs' commands never inherit it.
SyslogSystemLog::SyslogSystemLog() { ::openlog("svmenu", LOG_PID, LOG_USER); }

SyslogSystemLog::~SyslogSystemLog() { ::closelog(); }

void SyslogSystemLog::write(LogPriority priority, const std::string& text) {
  ::syslog(syslogPriority(priority), "%s", text.c_str());
}

}  // namespace svmenu
