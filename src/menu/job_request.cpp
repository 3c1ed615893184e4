/*
 * Turns the values of --job and --wait into one JobRequest or one usage message. JobOptionReader
 * takes the values in command-line order and keeps the first error, after which further values are
 * ignored; words() gives the result once the last option is in. The lookup and the list of names
 * in the messages read the same table.
 */
#include "menu/job_request.h"

#include "base/escaped_text.h"
#include "dos/dos_names.h"

namespace svmenu {

namespace {

// "1 to 4, full, daily, incremental or restore", from the table.
std::string jobNamesText() {
  std::string numbers, names;
  const MenuEntry* last = nullptr;
  for (const MenuEntry& entry : menuEntryTable) {
    if (entry.jobName.empty()) continue;
    if (last == nullptr) numbers = std::to_string(entry.number);
    last = &entry;
  }
  if (last == nullptr) return {};
  numbers += " to " + std::to_string(last->number);
  for (const MenuEntry& entry : menuEntryTable) {
    if (entry.jobName.empty()) continue;
    // The last name is recognised by its entry's address, so this loop has to go by reference, as
    // the first one does.
    names += &entry == last ? " or " : ", ";
    names += entry.jobName;
  }
  return numbers + names;
}

}  // namespace

std::optional<std::int16_t> jobNamed(std::string_view word) {
  for (const MenuEntry& entry : menuEntryTable) {
    if (entry.jobName.empty()) continue;
    // The digits must match exactly: "1" names entry 1, "01" names nothing.
    if (word == std::to_string(entry.number) || equalIgnoringAsciiCase(word, entry.jobName)) return entry.number;
  }
  return std::nullopt;
}

std::optional<std::chrono::seconds> waitSecondsOf(std::string_view text) {
  if (text.empty()) return std::nullopt;
  long long seconds = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    seconds = seconds * 10 + (c - '0');
    // Tested after each digit, so the value stays below 10,000,000,000 and cannot overflow,
    // however long the text.
    if (seconds > longestWait.count()) return std::nullopt;
  }
  return std::chrono::seconds(seconds);
}

namespace {

// The messages, each one line for standard error, without its line end;
// the words as given, their control characters escaped.
std::string unknownJobMessage(std::string_view word) {
  return "svmenu: unknown job '" + escapeControls(word) + "' (" + jobNamesText() + ")";
}

std::string missingJobMessage() { return "svmenu: --job needs a job (" + jobNamesText() + ")"; }

std::string badWaitMessage(std::string_view seconds) {
  return "svmenu: --wait takes a whole number of seconds, not '" + escapeControls(seconds) + "'";
}

}  // namespace

void JobOptionReader::job(std::optional<std::string_view> name) {
  if (!error_.empty()) return;
  if (choice_) {
    error_ = "svmenu: one --job at a time";
  } else if (!name) {
    error_ = missingJobMessage();
  } else if (!(choice_ = jobNamed(*name))) {
    error_ = unknownJobMessage(*name);
  }
}

void JobOptionReader::wait(std::optional<std::string_view> seconds) {
  if (!error_.empty()) return;
  if (wait_) {
    error_ = "svmenu: one --wait at a time";
    return;
  }
  LockWait lockWait;
  if (seconds) {
    lockWait.atMost = waitSecondsOf(*seconds);
    if (!lockWait.atMost) {
      error_ = badWaitMessage(*seconds);
      return;
    }
  }
  // Set for a bare --wait too, with atMost empty, so that a second --wait is noticed.
  wait_ = lockWait;
}

JobWords JobOptionReader::words() const {
  if (!error_.empty()) return {std::nullopt, error_};
  // Checked here and not in wait(), as --wait may come before --job.
  if (wait_ && !choice_) return {std::nullopt, "svmenu: --wait goes with --job"};
  if (!choice_) return {};
  return {JobRequest{*choice_, wait_}, {}};
}

}  // namespace svmenu
