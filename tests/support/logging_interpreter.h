#pragma once
// A stand-in command interpreter for tests: a small sh script that appends
// one record per call to a log file (its working directory, each argument,
// a probe variable of the environment, its own ignored and blocked signals
// and its parent's ignored signals), then does whatever the test adds.
#include <grp.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/host_fixture.h"

namespace svmenu::testing {

struct InterpreterCall {
  std::string cwd;
  std::vector<std::string> arguments;
  std::string probe;                // SVMENU_PROBE, "unset" when it was not set
  std::uint64_t ignored = 0;        // SigIgn of the interpreter itself
  std::uint64_t blocked = 0;        // SigBlk of the interpreter itself
  std::uint64_t parentIgnored = 0;  // SigIgn of the program that started it
};

inline std::uint64_t signalBit(int signal) { return std::uint64_t{1} << (signal - 1); }

// Writes the script as `path`; `afterLogging` is sh run after the record is
// written, with the arguments in "$@" (so "$2" is the command line).
inline void writeLoggingInterpreter(const std::filesystem::path& path, const std::filesystem::path& log,
                                    const std::string& afterLogging = "") {
  writeExecutable(path, "#!/bin/sh\n"
                        "{\n"
                        "  printf 'call\\n'\n"
                        "  printf 'cwd=%s\\n' \"$(pwd -P)\"\n"
                        "  for a in \"$@\"; do printf 'arg=%s\\n' \"$a\"; done\n"
                        "  printf 'probe=%s\\n' \"${SVMENU_PROBE-unset}\"\n"
                        "  while IFS= read -r line; do case $line in SigIgn:*|SigBlk:*) printf 'self %s\\n' \"$line\";; "
                        "esac; done < /proc/$$/status\n"
                        "  while IFS= read -r line; do case $line in SigIgn:*) printf 'parent %s\\n' \"$line\";; "
                        "esac; done < /proc/$PPID/status\n"
                        "} >> '" +
                            log.string() + "'\n" + afterLogging + "\n");
}

inline std::vector<InterpreterCall> readInterpreterLog(const std::filesystem::path& log) {
  std::vector<InterpreterCall> calls;
  const auto mask = [](const std::string& line) {
    return std::stoull(line.substr(line.find_first_of("0123456789abcdef", line.find(':'))), nullptr, 16);
  };
  for (const std::string& line : readLines(log)) {
    if (line == "call") {
      calls.emplace_back();
    } else if (calls.empty()) {
      continue;
    } else if (line.rfind("cwd=", 0) == 0) {
      calls.back().cwd = line.substr(4);
    } else if (line.rfind("arg=", 0) == 0) {
      calls.back().arguments.push_back(line.substr(4));
    } else if (line.rfind("probe=", 0) == 0) {
      calls.back().probe = line.substr(6);
    } else if (line.rfind("self SigIgn:", 0) == 0) {
      calls.back().ignored = mask(line);
    } else if (line.rfind("self SigBlk:", 0) == 0) {
      calls.back().blocked = mask(line);
    } else if (line.rfind("parent SigIgn:", 0) == 0) {
      calls.back().parentIgnored = mask(line);
    }
  }
  return calls;
}

// Runs `body` in a forked process, as an unprivileged user when this one is
// root (so that permissions hold), and returns its exit status, or -1 when
// it did not exit normally.
inline int runUnprivileged(const std::function<int()>& body) {
  const pid_t child = ::fork();
  if (child == 0) {
    if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)) {
      ::_exit(100);
    }
    ::_exit(body());
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace svmenu::testing
