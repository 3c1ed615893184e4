#include "menu/job_request.h"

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
    names += &entry == last ? " or " : ", ";
    names += entry.jobName;
  }
  return numbers + names;
}

}  // namespace

std::optional<std::int16_t> jobNamed(std::string_view word) {
  for (const MenuEntry& entry : menuEntryTable) {
    if (entry.jobName.empty()) continue;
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
    if (seconds > longestWait.count()) return std::nullopt;
  }
  return std::chrono::seconds(seconds);
}

std::string unknownJobMessage(std::string_view word) {
  return "svmenu: unknown job '" + std::string(word) + "' (" + jobNamesText() + ")";
}

std::string missingJobMessage() { return "svmenu: --job needs a job (" + jobNamesText() + ")"; }

std::string badWaitMessage(std::string_view seconds) {
  return "svmenu: --wait takes a whole number of seconds, not '" + std::string(seconds) + "'";
}

std::string waitWithoutJobMessage() { return "svmenu: --wait goes with --job"; }

std::string jobTwiceMessage() { return "svmenu: one --job at a time"; }

std::string waitTwiceMessage() { return "svmenu: one --wait at a time"; }

JobWords readJobWords(const std::vector<std::string_view>& words) {
  constexpr std::string_view jobOption = "--job";
  constexpr std::string_view waitOption = "--wait";
  std::optional<std::int16_t> choice;
  std::optional<LockWait> wait;
  const auto fail = [](std::string message) { return JobWords{std::nullopt, std::move(message)}; };
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string_view word = words[i];
    if (word == jobOption || word.starts_with("--job=")) {
      if (choice) return fail(jobTwiceMessage());
      std::string_view name;
      if (word == jobOption) {
        if (i + 1 == words.size()) return fail(missingJobMessage());
        name = words[++i];
      } else {
        name = word.substr(jobOption.size() + 1);
      }
      choice = jobNamed(name);
      if (!choice) return fail(unknownJobMessage(name));
    } else if (word == waitOption || word.starts_with("--wait=")) {
      if (wait) return fail(waitTwiceMessage());
      LockWait lockWait;
      if (word != waitOption) {
        const std::string_view seconds = word.substr(waitOption.size() + 1);
        lockWait.atMost = waitSecondsOf(seconds);
        if (!lockWait.atMost) return fail(badWaitMessage(seconds));
      }
      wait = lockWait;
    } else {
      return fail("svmenu: unknown option '" + std::string(word) + "'");
    }
  }
  if (wait && !choice) return fail(waitWithoutJobMessage());
  if (!choice) return {};
  return {JobRequest{*choice, wait}, {}};
}

}  // namespace svmenu
