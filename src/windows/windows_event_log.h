#pragma once
// The system log on Windows: the Application event log, through an event
// source named "svmenu" (RegisterEventSourceW, ReportEventW). No installer
// registers the source, so Event Viewer shows each event's text with a note
// that its message file is missing; the text itself is whole.
#include <windows.h>

#include <string>

#include "dos/system_log.h"

namespace svmenu {

// The account's name (GetUserNameW); empty when it cannot be had.
std::string windowsUserName();

// The event type for one of the log's priorities.
WORD eventType(LogPriority priority);

class WindowsEventLog final : public SystemLog {
public:
  WindowsEventLog();
  ~WindowsEventLog() override;
  WindowsEventLog(const WindowsEventLog&) = delete;
  WindowsEventLog& operator=(const WindowsEventLog&) = delete;

  // One event with the text as its one string; nothing when the source
  // could not be opened.
  void write(LogPriority priority, const std::string& text) override;

private:
  HANDLE source_;
};

}  // namespace svmenu
