/*
 * Builds a logger line from fixed-width pieces, and the note on lost lines that its text can
 * carry. The functions keep no state: time, process id and loss count come from the caller, which
 * applies withLostLines before syslogLine adds the header.
 */
#include "posix/syslog_line.h"

#include <syslog.h>

#include <array>

namespace svmenu {

namespace {

// Only the last two digits are kept: 5 padded with '0' gives 05, and 123 gives 23. The value must
// not be negative.
void appendTwoDigits(std::string& out, int value, char pad) {
  out += value < 10 ? pad : static_cast<char>('0' + value / 10 % 10);
  out += static_cast<char>('0' + value % 10);
}

}  // namespace

int syslogPriority(LogPriority priority) {
  switch (priority) {
    case LogPriority::info: return LOG_INFO;
    case LogPriority::warning: return LOG_WARNING;
    case LogPriority::error: return LOG_ERR;
  }
  return LOG_INFO;
}

std::string syslogLine(LogPriority priority, std::string_view text, const std::tm& localTime, pid_t pid) {
  // The C locale's names, whatever the menu's locale: the logger parses them.
  static constexpr std::array<std::string_view, 12> months = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  // Facility and level share one number: LOG_USER is 8 and LOG_WARNING 4, so a warning begins with
  // <12>.
  std::string line = "<" + std::to_string(LOG_USER | syslogPriority(priority)) + ">";
  // The remainder keeps the index inside the table whatever tm_mon holds.
  line += months[static_cast<std::size_t>(localTime.tm_mon) % months.size()];
  line += ' ';
  appendTwoDigits(line, localTime.tm_mday, ' ');
  line += ' ';
  appendTwoDigits(line, localTime.tm_hour, '0');
  line += ':';
  appendTwoDigits(line, localTime.tm_min, '0');
  line += ':';
  appendTwoDigits(line, localTime.tm_sec, '0');
  line += ' ';
  line += syslogIdent;
  line += "[" + std::to_string(pid) + "]: ";
  line += text;
  return line;
}

std::string withLostLines(std::string_view text, unsigned long lost) {
  std::string line(text);
  if (lost == 0) return line;
  line += " (";
  line += std::to_string(lost);
  line += lost == 1 ? " earlier line was" : " earlier lines were";
  line += " lost: the system logger did not take them at once)";
  return line;
}

}  // namespace svmenu
