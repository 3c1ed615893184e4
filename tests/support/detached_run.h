#pragma once
// Runs a program as a timer or cron runs it: in a session of its own with no
// controlling terminal, standard input /dev/null, and standard output and
// error each to a file of the run's own. Every wait has a generous timeout
// and says only whether its condition came true.
#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/host_fixture.h"
#include "support/pty_session.h"

namespace svmenu::testing {

// Who a detached run is and where it starts, as a service manager sets them
// before it starts a unit's command; the test's own where left empty.
struct DetachedStart {
  struct Account {
    uid_t uid;
    gid_t gid;
    std::vector<gid_t> groups;  // the supplementary groups
  };
  std::optional<Account> account;
  // Only `environment`'s entries with a value, none of this process's.
  bool freshEnvironment = false;
  std::string workingDirectory;
};

class DetachedRun {
public:
  static constexpr std::chrono::milliseconds defaultTimeout{60'000};

  // Starts `program` (argv[0] when empty) with `argv`, this process's
  // environment with `environment` applied (or `environment` alone, for a
  // fresh one), as `start` says. Throws std::runtime_error when it cannot be
  // started.
  DetachedRun(const std::vector<std::string>& argv, const EnvChanges& environment, const std::string& program = {},
              const DetachedStart& start = {});
  // Kills it if it still runs, and reaps it.
  ~DetachedRun();
  DetachedRun(const DetachedRun&) = delete;
  DetachedRun& operator=(const DetachedRun&) = delete;

  pid_t pid() const { return pid_; }
  // The exit status (128 + n when signal n ended it), once it has ended.
  std::optional<int> waitForExit(std::chrono::milliseconds timeout = defaultTimeout);
  // Waits until standard error holds `text`.
  bool errorShows(std::string_view text, std::chrono::milliseconds timeout = defaultTimeout) const;
  std::string output() const;
  std::string errors() const;

private:
  TempDirectory streams_;
  pid_t pid_ = -1;
  std::optional<int> status_;
};

}  // namespace svmenu::testing
