/*
 * Writes the menu's log texts to the Windows event log and looks up the account name, converting
 * between UTF-8 and UTF-16 at the system calls. The source handle is opened once at construction
 * and used by each write until destruction.
 */
#include "windows/windows_event_log.h"

#include "windows/wide_text.h"

namespace svmenu {

namespace {

// The one event identifier: the text says what happened.
constexpr DWORD eventId = 1;

}  // namespace

std::string windowsUserName() {
  std::wstring name(257, L'\0');  // UNLEN + 1
  DWORD size = static_cast<DWORD>(name.size());
  if (!::GetUserNameW(name.data(), &size) || size == 0) return {};
  // For "operator" the size comes back as 9 and the string is cut to 8.
  name.resize(size - 1);  // the size counts the terminating zero
  return utf8FromWide(name);
}

WORD eventType(LogPriority priority) {
  switch (priority) {
    case LogPriority::info: return EVENTLOG_INFORMATION_TYPE;
    case LogPriority::warning: return EVENTLOG_WARNING_TYPE;
    case LogPriority::error: return EVENTLOG_ERROR_TYPE;
  }
  // Reached only by a value outside the three named priorities.
  return EVENTLOG_INFORMATION_TYPE;
}

WindowsEventLog::WindowsEventLog() : source_(::RegisterEventSourceW(nullptr, L"svmenu")) {}

WindowsEventLog::~WindowsEventLog() {
  if (source_ != nullptr) ::DeregisterEventSource(source_);
}

void WindowsEventLog::write(LogPriority priority, const std::string& text) {
  if (source_ == nullptr) return;
  const std::wstring wide = wideFromUtf8(text);
  const wchar_t* strings[] = {wide.c_str()};
  ::ReportEventW(source_, eventType(priority), 0, eventId, nullptr, 1, 0, strings, nullptr);
}

}  // namespace svmenu
