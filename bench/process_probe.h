#pragma once
// What the benchmark reads about a running child from the kernel, without
// tracing it: its read and write system-call counts, its processor time, and
// whether it is asleep waiting for input with no timeout set.
#include <sys/types.h>

#include <chrono>
#include <optional>

namespace svmenu::bench {

// From /proc/<pid>/io: every read() and write() family call the process made.
struct SyscallCounts {
  long long reads = 0;
  long long writes = 0;
};
std::optional<SyscallCounts> syscallCounts(pid_t pid);

// User plus system time so far (the process's CPU-time clock, or
// /proc/<pid>/stat where that clock cannot be read).
std::optional<std::chrono::nanoseconds> processorTime(pid_t pid);

// The peak resident set of the program now running in the process (VmHWM in
// /proc/<pid>/status), in KiB. Unlike ru_maxrss it does not count the memory
// of the parent that was copied at the fork before the exec.
std::optional<long long> peakResidentKiB(pid_t pid);

// True while the process sleeps in a system call that waits for input or a
// signal with no timeout (read, poll or ppoll or select or epoll without one,
// pause, sigsuspend), from /proc/<pid>/syscall: the state a program is in when
// it has dealt with everything and waits for the next key. nullopt when the
// file cannot be read (a kernel without it, or no permission).
std::optional<bool> waitingWithoutTimeout(pid_t pid);

}  // namespace svmenu::bench
