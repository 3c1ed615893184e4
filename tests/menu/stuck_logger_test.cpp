// A system logger that takes nothing, end to end: at /dev/log of a private
// /dev (support/private_dev.h) a datagram socket that nobody reads, its
// queue full, or a stream listener that never accepts, its queue of
// connections full. syslog(3) would wait on either for good. The menu in a
// pseudo-terminal still draws, a hang-up or SIGTERM still ends it, a key
// still runs a job; svmenu --job, without a terminal, still runs its job and
// ends, and leaves the tool directory's lock free.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "support/detached_run.h"
#include "support/dev_log_socket.h"
#include "support/drive_with_setups.h"
#include "support/host_fixture.h"
#include "support/private_dev.h"
#include "support/pty_session.h"

namespace svmenu {
namespace {

namespace fs = std::filesystem;
using testing::DetachedRun;
using testing::PtyOptions;
using testing::PtySession;
using testing::Reporter;

constexpr std::string_view prompt = " Please choose only from 1 to 5 ";
constexpr std::chrono::milliseconds patience{20'000};

#ifdef SVCMD_BINARY

enum class StuckLogger { fullDatagramQueue, streamNeverAccepting };

const char* nameOf(StuckLogger kind) {
  return kind == StuckLogger::fullDatagramQueue ? "a full datagram queue" : "a stream listener that never accepts";
}

// The logger at /dev/log, held for the body's life.
using HeldLogger = std::variant<testing::DevLogSocket, testing::StreamLogListener>;

std::optional<HeldLogger> makeStuckLogger(StuckLogger kind) {
  if (kind == StuckLogger::fullDatagramQueue) {
    std::optional<testing::DevLogSocket> socket = testing::DevLogSocket::bind();
    if (!socket || socket->fill() == 0) return std::nullopt;
    return HeldLogger(std::move(*socket));
  }
  std::optional<testing::StreamLogListener> listener = testing::StreamLogListener::listen("/dev/log", false);
  if (!listener) return std::nullopt;
  return HeldLogger(std::move(*listener));
}

// A drive whose BACKUP notes each run in RUNS.
class NotingDrive : public testing::DriveWithSetups {
public:
  NotingDrive() { testing::writeExecutable(tools() / "BACKUP", "#!/bin/sh\necho BACKUP >> RUNS\n"); }
  testing::EnvChanges environment() const {
    return {{"SVMENU_DRIVE_C", drive().string()}, {"COMSPEC", std::nullopt}};
  }
  std::vector<std::string> runs() const { return testing::readLines(tools() / "RUNS"); }
  // Whether another process could take the job lock now.
  bool lockIsFree() const {
    const int fd = ::open(tools().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return free;
  }
};

// Runs `body` in a private /dev with the stuck logger in place. Each fault
// the body reports fails the test.
void withStuckLogger(StuckLogger kind, const std::function<int(const Reporter&)>& body) {
  SCOPED_TRACE(nameOf(kind));
  testing::TempDirectory scratch;
  const testing::PrivateDevRun run = testing::runWithPrivateDev(scratch.path(), [&](const Reporter& report) {
    const std::optional<HeldLogger> logger = makeStuckLogger(kind);
    if (!logger) {
      report("fault", std::string("cannot make ") + nameOf(kind) + " at /dev/log");
      return 1;
    }
    return body(report);
  });
  if (!run.skipped.empty()) GTEST_SKIP() << "no private /dev/log: " << run.skipped;
  std::string faults;
  if (const auto it = run.report.find("fault"); it != run.report.end())
    for (const std::string& fault : it->second) faults += fault + "\n";
  EXPECT_EQ(faults, "");
  EXPECT_EQ(run.status, 0);
}

constexpr StuckLogger bothKinds[] = {StuckLogger::fullDatagramQueue, StuckLogger::streamNeverAccepting};

// The menu draws; a hang-up or a SIGTERM ends it with 128 + n.
TEST(StuckLogger, TheMenuDrawsAndAHangUpOrSigtermEndsIt) {
  for (const StuckLogger kind : bothKinds) {
    for (const int signal : {SIGHUP, SIGTERM}) {
      SCOPED_TRACE("signal " + std::to_string(signal));
      withStuckLogger(kind, [&](const Reporter& report) {
        NotingDrive drive;
        PtyOptions options;
        options.environment = drive.environment();
        auto menu = PtySession::start({SVMENU_BINARY}, std::move(options));
        if (!menu->waitForText(22, prompt, patience)) {
          report("fault", "no menu\n" + menu->screenText());
          return 1;
        }
        menu->signal(signal);
        const auto status = menu->waitForExit(patience);
        if (status != 128 + signal)
          report("fault", "status " + (status ? std::to_string(*status) : std::string("none")) + " after signal " +
                              std::to_string(signal));
        return 0;
      });
    }
  }
}

// A key runs its job, the menu comes back with the job's mark, and 5 ends
// it with 0.
TEST(StuckLogger, AKeyRunsTheJobAndTheMenuComesBack) {
  for (const StuckLogger kind : bothKinds) {
    withStuckLogger(kind, [&](const Reporter& report) {
      NotingDrive drive;
      PtyOptions options;
      options.environment = drive.environment();
      auto menu = PtySession::start({SVMENU_BINARY}, std::move(options));
      const auto step = [&](const std::string& what, bool done) {
        if (!done) report("fault", what + "\n" + menu->screenText());
        return done;
      };
      if (!step("the menu", menu->waitForText(22, prompt, patience))) return 1;
      menu->send("1");
      if (!step("the menu after job 1", menu->waitUntil(
                                            [](const testing::EmulatedTerminal& screen) {
                                              return screen.bells() >= 2 &&
                                                     screen.rowText(22).find(prompt) != std::string::npos;
                                            },
                                            patience)))
        return 1;
      if (menu->cell(9, 14).character != U'\u221A') report("fault", "no mark beside 1\n" + menu->screenText());
      menu->send("5");
      const auto status = menu->waitForExit(patience);
      if (status != 0) report("fault", "status " + (status ? std::to_string(*status) : std::string("none")));
      if (drive.runs() != std::vector<std::string>{"BACKUP"}) report("fault", "BACKUP did not run once");
      return 0;
    });
  }
}

// svmenu --job runs its tool and ends with its status; the lock is free
// afterwards, so the next --job runs too.
TEST(StuckLogger, AJobWithoutTheMenuRunsAndLeavesTheLockFree) {
  for (const StuckLogger kind : bothKinds) {
    withStuckLogger(kind, [&](const Reporter& report) {
      NotingDrive drive;
      for (int run = 1; run <= 2; ++run) {
        DetachedRun job({SVMENU_BINARY, "--job", "full"}, drive.environment());
        const auto status = job.waitForExit(patience);
        if (status != 0)
          report("fault", "--job run " + std::to_string(run) + ": status " +
                              (status ? std::to_string(*status) : std::string("none")) + "\n" + job.errors());
        if (!drive.lockIsFree()) report("fault", "the lock is held after --job run " + std::to_string(run));
      }
      if (drive.runs() != std::vector<std::string>{"BACKUP", "BACKUP"}) report("fault", "BACKUP did not run twice");
      return 0;
    });
  }
}

#endif  // SVCMD_BINARY

}  // namespace
}  // namespace svmenu
