// The lock between the menu, in a pseudo-terminal as an operator has it, and
// svmenu --job, started without a terminal as a timer starts it: one job at
// a time in the tool directory, whichever came first. And the signals that
// end a --job while a command runs.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "menu/launch_job.h"
#include "support/detached_run.h"
#include "support/dev_log_socket.h"
#include "support/eventually.h"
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
using testing::TempDirectory;

constexpr std::string_view prompt = " Please choose only from 1 to 5 ";
constexpr std::chrono::milliseconds patience{60'000};

#ifdef SVCMD_BINARY

// A drive C whose BACKUP and RESTORE note their run in RUNS, then wait until
// the test writes GO; the real svcmd copies the setups.
class WaitingDrive : public testing::DriveWithSetups {
public:
  WaitingDrive() {
    for (const char* command : {"BACKUP", "RESTORE"})
      testing::writeExecutable(tools() / command, std::string("#!/bin/sh\necho ") + command +
                                                      " >> RUNS\nwhile [ ! -e GO ]; do sleep 0.05; done\n");
  }
  testing::EnvChanges environment() const {
    return {{"SVMENU_DRIVE_C", drive().string()}, {"COMSPEC", std::nullopt}};
  }
  std::vector<std::string> runs() const { return testing::readLines(tools() / "RUNS"); }
  std::string startup() const { return testing::readFile(tools() / "STARTUP.SV").value_or("(none)"); }
  void go() const { testing::writeFile(tools() / "GO", ""); }
};

std::unique_ptr<PtySession> startMenu(const WaitingDrive& drive) {
  PtyOptions options;
  options.environment = drive.environment();
  return PtySession::start({SVMENU_BINARY}, std::move(options));
}

// While the tool of a --job runs, the menu's job is refused from row 12 with
// the line that names no menu, and copies and runs nothing; a key brings
// the menu back without a mark.
TEST(JobOptionInTerminal, WhileAJobsToolRunsTheMenusJobIsRefused) {
  WaitingDrive drive;
  DetachedRun job({SVMENU_BINARY, "--job", "1"}, drive.environment());
  ASSERT_TRUE(testing::eventually([&] { return !drive.runs().empty(); })) << job.errors();

  auto menu = startMenu(drive);
  ASSERT_TRUE(menu->waitForText(22, prompt, patience)) << menu->screenText();
  menu->send("4");
  ASSERT_TRUE(menu->waitForText(12, lockTakenLine, patience)) << menu->screenText();
  EXPECT_EQ(menu->rowText(12).substr(0, lockTakenLine.size()), lockTakenLine);
  EXPECT_EQ(drive.startup(), "MODE=FULL\n");
  EXPECT_EQ(drive.runs(), std::vector<std::string>{"BACKUP"});
  menu->send("x");
  ASSERT_TRUE(menu->waitForText(22, prompt, patience)) << menu->screenText();
  EXPECT_EQ(menu->cell(15, 14).character, U' ') << menu->screenText();

  drive.go();
  EXPECT_EQ(job.waitForExit(), 0) << job.errors();
  EXPECT_EQ(job.errors(), "");
  menu->send("5");
  EXPECT_EQ(menu->waitForExit(patience), 0) << menu->screenText();
  EXPECT_EQ(drive.runs(), std::vector<std::string>{"BACKUP"});
}

// While the menu's tool runs, a --job ends at once with 75 and its line, and
// copies and runs nothing; the menu's job goes on to its end.
TEST(JobOptionInTerminal, WhileTheMenusToolRunsAJobEndsWithSeventyFive) {
  WaitingDrive drive;
  auto menu = startMenu(drive);
  ASSERT_TRUE(menu->waitForText(22, prompt, patience)) << menu->screenText();
  menu->send("1");
  ASSERT_TRUE(testing::eventually([&] { return !drive.runs().empty(); })) << menu->screenText();

  DetachedRun job({SVMENU_BINARY, "--job", "restore"}, drive.environment());
  EXPECT_EQ(job.waitForExit(), 75);
  EXPECT_EQ(job.errors(), "svmenu: " + std::string(lockTakenLine) + "\n");
  EXPECT_EQ(job.output(), "");
  EXPECT_EQ(drive.startup(), "MODE=FULL\n");
  EXPECT_EQ(drive.runs(), std::vector<std::string>{"BACKUP"});

  drive.go();
  ASSERT_TRUE(menu->waitUntil([](const testing::EmulatedTerminal& screen) { return screen.bells() >= 2; }, patience))
      << menu->screenText();
  ASSERT_TRUE(menu->waitForText(22, prompt, patience)) << menu->screenText();
  EXPECT_EQ(menu->cell(9, 14).character, U'\u221A') << menu->screenText();
  menu->send("5");
  EXPECT_EQ(menu->waitForExit(patience), 0) << menu->screenText();
}

// While the menu's tool runs, the job log of a --job, refused at once and
// after a --wait of one second, stands on its own: each of its lines says
// "from --job", and names the holder by the pid of the menu, whose own
// lines say who runs it and on which terminal.
TEST(JobOptionInTerminal, ARefusedJobsLogNamesWhereItCameFromAndTheHolder) {
  WaitingDrive drive;
  TempDirectory scratch;
  const testing::PrivateDevRun run = testing::runWithPrivateDev(scratch.path(), [&](const testing::Reporter& report) {
    const std::optional<testing::DevLogSocket> logSocket = testing::DevLogSocket::bind();
    if (!logSocket) {
      report("fault", "cannot bind /dev/log");
      return 1;
    }
    auto menu = startMenu(drive);
    if (!menu->waitForText(22, prompt, patience)) {
      report("fault", "no menu: " + menu->screenText());
      return 1;
    }
    report("menu", std::to_string(menu->pid()));
    menu->send("1");
    if (!testing::eventually([&] { return !drive.runs().empty(); })) {
      report("fault", "the menu's tool did not start: " + menu->screenText());
      return 1;
    }
    for (const std::vector<std::string>& words : {std::vector<std::string>{SVMENU_BINARY, "--job", "daily"},
                                                  {SVMENU_BINARY, "--job", "daily", "--wait=1"}}) {
      DetachedRun job(words, drive.environment());
      const auto status = job.waitForExit();
      report("status", status ? std::to_string(*status) : "none");
    }
    drive.go();
    if (!menu->waitForText(22, prompt, patience)) report("fault", "no menu after the job: " + menu->screenText());
    menu->send("5");
    menu->waitForExit(patience);
    for (const std::string& datagram : logSocket->datagrams()) report("datagram", datagram);
    return 0;
  });
  if (!run.skipped.empty()) GTEST_SKIP() << "no private /dev/log: " << run.skipped;
  ASSERT_EQ(run.status, 0) << (run.report.contains("fault") ? run.report.at("fault").front() : "");
  EXPECT_EQ(run.report.at("status"), (std::vector<std::string>{"75", "75"}));
  const std::string menuPid = run.report.at("menu").front();
  // "<12>Dec 25 20:43:01 svmenu[1234]: text": the pid and the text.
  const std::regex form(R"(<[0-9]+>[A-Z][a-z]{2} [ 0-9][0-9] [0-9]{2}:[0-9]{2}:[0-9]{2} svmenu\[([0-9]+)\]: (.*))");
  std::vector<std::string> menuLines;
  std::vector<std::string> jobLines;
  for (const std::string& datagram : run.report.at("datagram")) {
    std::smatch parts;
    ASSERT_TRUE(std::regex_match(datagram, parts, form)) << datagram;
    // How long the wait took is the machine's: at least the second asked for.
    static const std::regex waited("waited [1-9][0-9]* s ");
    (parts[1] == menuPid ? menuLines : jobLines).push_back(std::regex_replace(std::string(parts[2]), waited, "waited T "));
  }
  const std::string dir = fs::canonical(drive.tools()).string();
  ASSERT_FALSE(menuLines.empty());
  EXPECT_TRUE(std::regex_match(menuLines.front(), std::regex("menu started by root on /dev/pts/[0-9]+, not as a login")))
      << menuLines.front();
  const std::string refused =
      "job 2 (DAILY backup) from --job: not started, another job is running in " + dir + " (held by pid " + menuPid + ")";
  const std::vector<std::string> expected{
      refused,
      "job 2 (DAILY backup) from --job: waiting up to 1 s for the job running in " + dir + " (held by pid " + menuPid +
          ")",
      "job 2 (DAILY backup) from --job: waited T for the job running in " + dir +
          "; that job still runs, so this one was not started",
      refused};
  EXPECT_EQ(jobLines, expected);
}

// A drive whose BACKUP lives through a hang-up (as a tool under nohup
// does), leaves a helper of its own behind, and ends when the test writes
// GO; the helper ends when the test writes RELEASE. Each notes its end in
// RUNS. Both give up once the tool directory is gone.
class ToolWithHelperDrive : public testing::DriveWithSetups {
public:
  ToolWithHelperDrive() {
    const std::string here = tools().string();
    const auto waitFor = [&](const std::string& name) {
      return "while [ -d '" + here + "' ] && [ ! -e '" + here + "/" + name + "' ]; do sleep 0.05; done";
    };
    testing::writeExecutable(tools() / "BACKUP", "#!/bin/sh\ntrap '' HUP\n( " + waitFor("RELEASE") +
                                                     "; echo helper >> RUNS ) </dev/null >/dev/null 2>&1 &\n"
                                                     "echo BACKUP >> RUNS\n" +
                                                     waitFor("GO") + "\necho BACKUP ended >> RUNS\n");
  }
  ~ToolWithHelperDrive() {
    go();
    release();
  }
  testing::EnvChanges environment() const {
    return {{"SVMENU_DRIVE_C", drive().string()}, {"COMSPEC", std::nullopt}};
  }
  std::vector<std::string> runs() const { return testing::readLines(tools() / "RUNS"); }
  void go() const { testing::writeFile(tools() / "GO", ""); }
  void release() const { testing::writeFile(tools() / "RELEASE", ""); }
};

int jobStatus(const ToolWithHelperDrive& drive) {
  DetachedRun job({SVMENU_BINARY, "--job", "daily"}, drive.environment());
  return job.waitForExit().value_or(-1);
}

// A menu killed (SIGKILL) while its tool runs: the tool and what it started
// hold the lock on, so a --job gets 75, and still while only the helper
// runs; once the helper has ended too, a --job runs.
TEST(JobOptionInTerminal, AKilledMenusToolHoldsTheLockUntilItAndWhatItStartedHaveEnded) {
  ToolWithHelperDrive drive;
  PtyOptions options;
  options.environment = drive.environment();
  auto menu = PtySession::start({SVMENU_BINARY}, std::move(options));
  ASSERT_TRUE(menu->waitForText(22, prompt, patience)) << menu->screenText();
  menu->send("1");
  ASSERT_TRUE(testing::eventually([&] { return !drive.runs().empty(); })) << menu->screenText();
  menu->signal(SIGKILL);
  EXPECT_EQ(menu->waitForExit(patience), 128 + SIGKILL);

  EXPECT_EQ(jobStatus(drive), 75);
  drive.go();
  ASSERT_TRUE(testing::eventually([&] { return drive.runs().size() == 2; }));
  EXPECT_EQ(jobStatus(drive), 75);
  EXPECT_EQ(drive.runs(), (std::vector<std::string>{"BACKUP", "BACKUP ended"}));
  drive.release();
  ASSERT_TRUE(testing::eventually([&] { return drive.runs().size() == 3; }));
  // The helper's last step was its note; the lock goes with its end.
  ASSERT_TRUE(testing::eventually([&] { return jobStatus(drive) == 0; }, patience));
  EXPECT_EQ(testing::readFile(drive.tools() / "STARTUP.SV"), "MODE=DAILY\n");
}

#endif  // SVCMD_BINARY

// A SIGTERM, SIGHUP, SIGINT or SIGQUIT sent to a --job while a command runs:
// the command finishes, nothing more starts, and the status is 128 + n.
// During the setup copy no tool runs, and the line says the job was stopped.
TEST(JobOptionSignals, ASignalDuringACommandLetsItFinishAndStartsNothingMore) {
  struct Stage {
    const char* name;
    const char* pattern;  // the command that sends the signal
    std::vector<std::string> ended;
    std::string errors;
  };
  const Stage stages[] = {
      {"during the setup copy", "COPY*", {"COPY FULL.SV STARTUP.SV"},
       "svmenu: The job was stopped before the tool started.\n"},
      {"during the tool", "BACKUP", {"COPY FULL.SV STARTUP.SV", "BACKUP"}, ""},
  };
  for (const Stage& stage : stages) {
    for (const int signal : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) {
      SCOPED_TRACE(std::string(stage.name) + ", signal " + std::to_string(signal));
      TempDirectory temp;
      fs::create_directories(temp.path() / "drive" / "SAVANTOR");
      const fs::path log = temp.path() / "calls.log";
      const fs::path interpreter = temp.path() / "cmd";
      // The signal, then a while for svmenu to act on it too early, then the
      // record that the command finished.
      testing::writeExecutable(interpreter, "#!/bin/sh\ncase \"$2\" in " + std::string(stage.pattern) + ") kill -" +
                                                std::to_string(signal) + " $PPID; sleep 0.3;; esac\n" +
                                                "printf '%s\\n' \"$2\" >> '" + log.string() + "'\n");
      DetachedRun job({SVMENU_BINARY, "--job", "1"},
                      {{"SVMENU_DRIVE_C", (temp.path() / "drive").string()}, {"COMSPEC", interpreter.string()}});
      EXPECT_EQ(job.waitForExit(), 128 + signal);
      EXPECT_EQ(testing::readLines(log), stage.ended);
      EXPECT_EQ(job.errors(), stage.errors);
    }
  }
}

}  // namespace
}  // namespace svmenu
