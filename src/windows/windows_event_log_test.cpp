#include "windows/windows_event_log.h"

#include <gtest/gtest.h>

#include "windows/wide_text.h"

namespace svmenu {
namespace {

TEST(WindowsEventLog, EachPriorityHasItsEventType) {
  EXPECT_EQ(eventType(LogPriority::info), EVENTLOG_INFORMATION_TYPE);
  EXPECT_EQ(eventType(LogPriority::warning), EVENTLOG_WARNING_TYPE);
  EXPECT_EQ(eventType(LogPriority::error), EVENTLOG_ERROR_TYPE);
}

// The log's texts are UTF-8; the event log takes UTF-16, with characters
// beyond the BMP as surrogate pairs, and back again unchanged.
TEST(WindowsEventLog, TextsGoBetweenUtf8AndUtf16Unchanged) {
  const struct {
    const char* utf8;
    const wchar_t* wide;
  } cases[] = {
      {"", L""},
      {"job 1 (FULL backup) started by operator on the console in C:\\SAVANTOR",
       L"job 1 (FULL backup) started by operator on the console in C:\\SAVANTOR"},
      {"caf\xc3\xa9", L"caf\u00e9"},
      {"\xf0\x9f\x92\xbe disk", L"\xd83d\xdcbe disk"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.utf8);
    EXPECT_EQ(wideFromUtf8(c.utf8), c.wide);
    EXPECT_EQ(utf8FromWide(c.wide), c.utf8);
  }
}

}  // namespace
}  // namespace svmenu
