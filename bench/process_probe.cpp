/*
 * Reads counters and the sleep state of another process, mostly from /proc, keeping nothing
 * between calls, so a caller measures a span by subtracting two readings. A source that cannot be
 * opened or lacks the expected field gives nullopt rather than zero, which keeps a failed reading
 * apart from a real count of none. The sleep check goes furthest: it decodes the system call the
 * process is blocked in and, for a timespec argument, looks into that process's own memory.
 */
#include "process_probe.h"

#include <sys/syscall.h>
#include <sys/uio.h>
#include <time.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace svmenu::bench {

namespace {

std::string procPath(pid_t pid, const char* leaf) { return "/proc/" + std::to_string(pid) + "/" + leaf; }

// The first line of a small /proc file.
std::optional<std::string> firstLine(pid_t pid, const char* leaf) {
  std::ifstream file(procPath(pid, leaf));
  std::string line;
  if (!file || !std::getline(file, line)) return std::nullopt;
  return line;
}

// A timespec in the child's memory; nullopt when it cannot be read.
std::optional<timespec> childTimespec(pid_t pid, unsigned long long address) {
  timespec value{};
  iovec local{&value, sizeof value};
  iovec remote{reinterpret_cast<void*>(address), sizeof value};
  // A short read counts as a failure, so a half-filled timespec is never returned.
  if (::process_vm_readv(pid, &local, 1, &remote, 1, 0) != static_cast<ssize_t>(sizeof value)) return std::nullopt;
  return value;
}

}  // namespace

std::optional<SyscallCounts> syscallCounts(pid_t pid) {
  std::ifstream file(procPath(pid, "io"));
  if (!file) return std::nullopt;
  SyscallCounts counts;
  bool reads = false;
  bool writes = false;
  std::string name;
  long long value;
  while (file >> name >> value) {
    if (name == "syscr:") counts.reads = value, reads = true;
    if (name == "syscw:") counts.writes = value, writes = true;
  }
  // Both counters must be present, or a missing one would pass for a real 0.
  if (!reads || !writes) return std::nullopt;
  return counts;
}

std::optional<long long> peakResidentKiB(pid_t pid) {
  std::ifstream file(procPath(pid, "status"));
  std::string line;
  while (std::getline(file, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stoll(line.substr(6));
  return std::nullopt;
}

std::optional<std::chrono::nanoseconds> processorTime(pid_t pid) {
  clockid_t clock;
  timespec now{};
  if (::clock_getcpuclockid(pid, &clock) == 0 && ::clock_gettime(clock, &now) == 0)
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
  // Fields 14 and 15 after the parenthesised command name: utime, stime.
  const auto line = firstLine(pid, "stat");
  if (!line) return std::nullopt;
  // The command name may itself contain spaces or ')', so fields are counted from the last
  // parenthesis; skipping ") " makes the first one read field 3.
  const std::size_t close = line->rfind(')');
  if (close == std::string::npos) return std::nullopt;
  std::istringstream fields(line->substr(close + 2));
  std::string field;
  long long utime = 0;
  long long stime = 0;
  for (int index = 3; fields >> field; ++index) {
    if (index == 14) utime = std::stoll(field);
    if (index == 15) {
      stime = std::stoll(field);
      const long ticks = ::sysconf(_SC_CLK_TCK);
      // With 100 ticks a second, utime 3 and stime 2 give 50,000,000 ns.
      return std::chrono::nanoseconds((utime + stime) * 1'000'000'000LL / ticks);
    }
  }
  return std::nullopt;
}

std::optional<bool> waitingWithoutTimeout(pid_t pid) {
  // "nr arg1 ... arg6 sp pc" in hex while blocked in a call, "running"
  // or "-1 sp pc" otherwise.
  const auto line = firstLine(pid, "syscall");
  if (!line) return std::nullopt;
  // "running" and "-1" both start with a non-digit and end here.
  if (line->empty() || (*line)[0] < '0' || (*line)[0] > '9') return false;
  std::istringstream fields(*line);
  long number;
  fields >> number;
  std::vector<unsigned long long> args;
  std::string word;
  while (args.size() < 6 && fields >> word) args.push_back(std::stoull(word, nullptr, 16));
  if (args.size() < 6) return false;
  const auto noTimespec = [&](std::size_t index) {
    if (args[index] == 0) return true;
    // A timeout the caller set: finite unless it is absurdly long.
    const auto value = childTimespec(pid, args[index]);
    // 1,000,000 s is about 11.6 days. An unreadable timespec counts as a timeout, so the answer is
    // then false.
    return value && value->tv_sec > 1'000'000;
  };
  switch (number) {
    case SYS_read:
    case SYS_readv:
    case SYS_rt_sigsuspend:
#ifdef SYS_pause
    case SYS_pause:
#endif
      return true;
#ifdef SYS_poll
    case SYS_poll:
      // The timeout is an int, so the cast turns a register showing 0xffffffff back into -1, which
      // waits for ever.
      return static_cast<int>(args[2]) < 0;
#endif
    case SYS_ppoll:
      return noTimespec(2);
#ifdef SYS_select
    case SYS_select:
      // select takes a timeval, whose contents are not examined: a non-null pointer counts as a
      // timeout.
      return args[4] == 0;
#endif
    case SYS_pselect6:
      return noTimespec(4);
#ifdef SYS_epoll_wait
    case SYS_epoll_wait:
      return static_cast<int>(args[3]) < 0;
#endif
    case SYS_epoll_pwait:
      return static_cast<int>(args[3]) < 0;
    default:
      return false;
  }
}

}  // namespace svmenu::bench
