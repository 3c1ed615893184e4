#pragma once
// What `svmenu --job JOB [--wait[=SECONDS]]` asks for, and the words of it
// that every platform reads the same way: the names of the jobs, the
// seconds of --wait, and the messages for words that ask for nothing.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "menu/job_steps.h"

namespace svmenu {

struct JobRequest {
  std::int16_t choice = 0;       // the entry's number, 1 to 4
  std::optional<LockWait> wait;  // with --wait: wait for the lock
};

// The usage of --job, for the usage lines.
inline constexpr std::string_view jobUsage = "--job JOB [--wait[=SECONDS]]";
// The longest wait --wait=SECONDS takes, a little under 32 years.
inline constexpr std::chrono::seconds longestWait{999'999'999};

// The entry that a word names: its number, or its job name
// (menu_entry_table.h) in any case: "1", "Daily", "RESTORE". Nothing for the
// end entry and for any other word.
std::optional<std::int16_t> jobNamed(std::string_view word);

// The SECONDS of --wait=SECONDS: decimal digits only, up to longestWait.
std::optional<std::chrono::seconds> waitSecondsOf(std::string_view text);

// The messages, each one line for standard error, without its line end.
std::string unknownJobMessage(std::string_view word);   // "svmenu: unknown job 'x' (1 to 4, ...)"
std::string missingJobMessage();                         // --job as the last word
std::string badWaitMessage(std::string_view seconds);   // --wait=x
std::string waitWithoutJobMessage();
std::string jobTwiceMessage();
std::string waitTwiceMessage();

// The words after the program's name, where --job and --wait are the only
// options (svmenu.exe): "--job JOB" or "--job=JOB", once, and "--wait" or
// "--wait=SECONDS", at most once, in any order. No words: the menu runs.
struct JobWords {
  std::optional<JobRequest> job;
  std::string error;  // a usage error's message; then no job
};
JobWords readJobWords(const std::vector<std::string_view>& words);

}  // namespace svmenu
