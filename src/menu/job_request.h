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
  bool operator==(const JobRequest&) const = default;
};

// The exit status of a usage error, on every platform: words that ask for
// nothing the program does (no job, say), or a login asked to run a
// command.
inline constexpr int usageStatus = 2;

// The longest wait --wait=SECONDS takes, a little under 32 years.
inline constexpr std::chrono::seconds longestWait{999'999'999};

// The entry that a word names: its number, or its job name
// (menu_entry_table.h) in any case: "1", "Daily", "RESTORE". Nothing for the
// end entry and for any other word.
std::optional<std::int16_t> jobNamed(std::string_view word);

// The SECONDS of --wait=SECONDS: decimal digits only, up to longestWait.
std::optional<std::chrono::seconds> waitSecondsOf(std::string_view text);

// What --job and --wait ask for: the job, or a usage error's message (one
// line for standard error, without its line end: "svmenu: unknown job 'x'
// (1 to 4, ...)"). Neither when none of them was given: the menu runs.
struct JobWords {
  std::optional<JobRequest> job;
  std::string error;  // a usage error's message; then no job
  bool operator==(const JobWords&) const = default;
};

// Reads the values of --job and --wait once, in the order the command line
// gives them, as readProgramOptions takes the words apart: --job once,
// with a job; --wait at most once, with or without SECONDS, and only with
// --job. The first value that asks for nothing is the usage error.
class JobOptionReader {
public:
  // --job JOB; none: --job with nothing after it.
  void job(std::optional<std::string_view> name);
  // --wait (none) or --wait=SECONDS.
  void wait(std::optional<std::string_view> seconds);

  JobWords words() const;

private:
  std::optional<std::int16_t> choice_;
  std::optional<LockWait> wait_;
  std::string error_;
};

}  // namespace svmenu
