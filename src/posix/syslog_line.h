#pragma once
// One line of the system log in the form syslog(3) gives it on the local
// logger's socket (RFC 3164 without the host name, which the logger adds):
//
//   <PRI>Mmm dd hh:mm:ss svmenu[PID]: TEXT
//
// PRI is the facility user with the line's level; the time stamp is local
// time with English month names, the day padded with a blank ("Jan  5").
#include <sys/types.h>

#include <ctime>
#include <string>
#include <string_view>

#include "dos/system_log.h"

namespace svmenu {

// The name every line of this program carries.
inline constexpr std::string_view syslogIdent = "svmenu";

// syslog's level for one of the log's priorities (LOG_INFO, ...).
int syslogPriority(LogPriority priority);

std::string syslogLine(LogPriority priority, std::string_view text, const std::tm& localTime, pid_t pid);

// `text`, and where lines before it could not be sent, how many: the first
// line that reaches the logger after a loss says so.
std::string withLostLines(std::string_view text, unsigned long lost);

}  // namespace svmenu
