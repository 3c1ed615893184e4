// The job log end to end: svmenu in a pseudo-terminal, with the system
// logger's socket at /dev/log a datagram socket of the test's own, in a
// private mount namespace (support/private_dev.h); and the same menu with no
// logger at all, which must look and end the same.
#include <gtest/gtest.h>
#include <syslog.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "support/dev_log_socket.h"
#include "support/eventually.h"
#include "support/drive_with_setups.h"
#include "support/host_fixture.h"
#include "support/private_dev.h"
#include "support/private_etc.h"
#include "support/pty_session.h"
#include "svcmd/child_process.h"

namespace svmenu {
namespace {

namespace fs = std::filesystem;
using testing::DevLogSocket;
using testing::PtyOptions;
using testing::PtySession;
using testing::Reporter;
using testing::TempDirectory;

constexpr std::string_view prompt = " Please choose only from 1 to 5 ";
constexpr std::chrono::milliseconds patience{60'000};

#ifdef SVCMD_BINARY

// A drive C whose tool directory has FULL.SV and DAILY.SV but no INCR.SV, so
// that entry 3's setup copy fails; BACKUP ends with 4 for the daily setup and
// with 0 otherwise.
class LoggedDrive : public testing::DriveWithSetups {
public:
  LoggedDrive() : DriveWithSetups({"FULL", "DAILY", "RESTORE"}) {
    testing::writeExecutable(tools() / "BACKUP",
                             "#!/bin/sh\necho 'SAVANTOR BACKUP'\ngrep -q DAILY STARTUP.SV && exit 4\nexit 0\n");
    fs::create_directories(scratch());
  }
  fs::path scratch() const { return beside("scratch"); }
};

// A logger's socket at /dev/log of the private /dev; none when it cannot be
// bound (reported as a fault).
std::optional<DevLogSocket> bindLogger(const Reporter& report) {
  std::optional<DevLogSocket> logger = DevLogSocket::bind();
  if (!logger) report("fault", "cannot bind /dev/log");
  return logger;
}

void reportDatagrams(const DevLogSocket& logger, const Reporter& report) {
  for (const std::string& datagram : logger.datagrams()) report("datagram", datagram);
}

// In the namespace: optionally a logger's socket at /dev/log; then the menu
// runs 1 (ends with 0), 2 (ends with 4), 3 (its copy fails) and 5. Reports
// "pid", the screen at the failed tool's line ("failed tool") and at the failed
// copy's ("failed copy"), "status", and each datagram the logger got.
int runTheNightsJobs(const LoggedDrive& drive, bool logger, const Reporter& report) {
  std::optional<DevLogSocket> logSocket;
  if (logger) {
    logSocket = bindLogger(report);
    if (!logSocket) return 1;
  } else if (fs::exists(fs::symlink_status("/dev/log"))) {
    report("fault", "/dev/log exists in the private /dev");
    return 1;
  }
  PtyOptions options;
  options.environment = {{"SVMENU_DRIVE_C", drive.drive().string()}, {"COMSPEC", std::nullopt}};
  auto session = PtySession::start({SVMENU_BINARY}, std::move(options));
  report("pid", std::to_string(session->pid()));
  const auto step = [&](const std::string& what, bool done) {
    if (!done) report("fault", what + "\n" + session->screenText());
    return done;
  };
  if (!step("the menu", session->waitForText(22, prompt, patience))) return 1;
  session->send("1");
  if (!step("the mark of 1", session->waitUntil(
                                  [](const testing::EmulatedTerminal& screen) {
                                    return screen.bells() >= 2 && screen.rowText(22).find(prompt) != std::string::npos;
                                  },
                                  patience)))
    return 1;
  session->send("2");
  if (!step("the failed tool's line", session->waitForText(2, "The tool ended with status 4.", patience))) return 1;
  session->waitUntilQuiet(std::chrono::milliseconds(200), patience);
  report("failed tool", session->screenText());
  session->send("x");
  if (!step("the menu after 2", session->waitForText(22, prompt, patience))) return 1;
  session->send("3");
  if (!step("the failed copy's line",
            session->waitUntil(
                [](const testing::EmulatedTerminal& screen) {
                  for (int row = 1; row <= screen.rows(); ++row)
                    if (screen.rowText(row).starts_with("The tool was not started")) return true;
                  return false;
                },
                patience)))
    return 1;
  session->waitUntilQuiet(std::chrono::milliseconds(200), patience);
  report("failed copy", session->screenText());
  session->send("x");
  if (!step("the menu after 3", session->waitForText(22, prompt, patience))) return 1;
  session->send("5");
  const auto status = session->waitForExit(patience);
  report("status", status ? std::to_string(*status) : "none");
  if (logSocket) reportDatagrams(*logSocket, report);
  return 0;
}

testing::PrivateDevRun nightsJobs(const LoggedDrive& drive, bool logger) {
  return testing::runWithPrivateDev(drive.scratch(),
                                    [&](const Reporter& report) { return runTheNightsJobs(drive, logger, report); });
}

std::string lines(const std::vector<std::string>& values) {
  std::string text;
  for (const std::string& value : values) text += value + "\n";
  return text;
}

// A text that a regular expression matches as it stands.
std::string quoted(const std::string& text) {
  static const std::regex special(R"([.^$|()\[\]{}*+?\\])");
  return std::regex_replace(text, special, R"(\$&)");
}

std::string faults(const testing::Report& report) {
  std::string text;
  if (const auto it = report.find("fault"); it != report.end())
    for (const std::string& fault : it->second) text += fault + "\n";
  return text;
}

// The datagrams syslog(3) sends: <PRI>, a time stamp, "svmenu[PID]: ", the
// text; PRI is LOG_USER with the message's priority.
TEST(JobLogInTerminal, EachJobReachesTheSystemLogger) {
  LoggedDrive drive;
  const testing::PrivateDevRun run = nightsJobs(drive, true);
  if (!run.skipped.empty()) GTEST_SKIP() << "no private /dev/log: " << run.skipped;
  ASSERT_EQ(run.status, 0) << faults(run.report);
  ASSERT_TRUE(run.report.contains("pid"));
  const std::string pid = run.report.at("pid").front();
  EXPECT_EQ(run.report.at("status"), std::vector<std::string>{"0"});

  const std::string dir = fs::canonical(drive.tools()).string();
  const std::string started = " started by root on /dev/pts/[0-9]+ in " + quoted(dir);
  const int info = LOG_USER | LOG_INFO;
  const int warning = LOG_USER | LOG_WARNING;
  const std::vector<std::pair<int, std::string>> expected{
      {info, "menu started by root on /dev/pts/[0-9]+, not as a login"},
      {info, R"(job 1 \(FULL backup\))" + started},
      {info, R"(job 1 \(FULL backup\): BACKUP ended with status 0 after [0-9]+ s)"},
      {info, R"(job 2 \(DAILY backup\))" + started},
      {warning, R"(job 2 \(DAILY backup\): BACKUP ended with status 4 after [0-9]+ s)"},
      {info, R"(job 3 \(INCREMENTAL backup\))" + started},
      {warning, R"(job 3 \(INCREMENTAL backup\): the setup copy COPY INCR\.SV STARTUP\.SV ended with status 1: INCR\.SV )"
                R"(is not in )" + quoted(dir) + "; the tool was not started"},
      {info, "menu ended with status 0"},
  };
  const std::vector<std::string> datagrams =
      run.report.contains("datagram") ? run.report.at("datagram") : std::vector<std::string>{};
  ASSERT_EQ(datagrams.size(), expected.size()) << lines(datagrams);
  // "<14>Dec 25 20:43:01 svmenu[1234]: text", as glibc sends it.
  const std::regex form(R"(<([0-9]+)>[A-Z][a-z]{2} [ 0-9][0-9] [0-9]{2}:[0-9]{2}:[0-9]{2} svmenu\[([0-9]+)\]: (.*))");
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(datagrams[i]);
    std::smatch parts;
    ASSERT_TRUE(std::regex_match(datagrams[i], parts, form));
    EXPECT_EQ(std::stoi(parts[1]), expected[i].first);
    EXPECT_EQ(parts[2], pid);
    const std::string text = parts[3];
    EXPECT_TRUE(std::regex_match(text, std::regex(expected[i].second))) << expected[i].second;
  }
}

// With no logger at /dev/log, syslog(3) drops the messages: the screens are
// those of a run with a logger, and the menu ends with the same status.
TEST(JobLogInTerminal, WithoutALoggerNothingChangesOnTheScreenOrInTheStatus) {
  LoggedDrive drive;
  const testing::PrivateDevRun without = nightsJobs(drive, false);
  if (!without.skipped.empty()) GTEST_SKIP() << "no private /dev: " << without.skipped;
  ASSERT_EQ(without.status, 0) << faults(without.report);
  EXPECT_EQ(without.report.at("status"), std::vector<std::string>{"0"});
  EXPECT_FALSE(without.report.contains("datagram"));
  const std::string& failedTool = without.report.at("failed tool").front();
  EXPECT_NE(failedTool.find("SAVANTOR BACKUP"), std::string::npos) << failedTool;
  EXPECT_NE(failedTool.find("The tool ended with status 4."), std::string::npos) << failedTool;

  const testing::PrivateDevRun with = nightsJobs(drive, true);
  ASSERT_EQ(with.status, 0) << faults(with.report);
  EXPECT_EQ(with.report.at("status"), without.report.at("status"));
  EXPECT_EQ(with.report.at("failed tool"), without.report.at("failed tool"));
  EXPECT_EQ(with.report.at("failed copy"), without.report.at("failed copy"));
}

// A login refused before the menu is shown leaves a warning that names the
// account and the terminal: a -c with another command (its control
// characters escaped), a login without a terminal, and a terminal type that
// cannot move the cursor.
TEST(JobLogInTerminal, RefusedLoginsAreLoggedWithTheAccountAndTheTerminal) {
  TempDirectory temp;
  fs::create_directories(temp.path() / "scratch");
  const testing::PrivateDevRun run = testing::runWithPrivateDev(temp.path() / "scratch", [&](const Reporter& report) {
    const std::optional<DevLogSocket> logSocket = bindLogger(report);
    if (!logSocket) return 1;
    for (const std::vector<std::string>& words :
         {std::vector<std::string>{SVMENU_BINARY, "-c", "ls -la \x1b[2J"}, {SVMENU_BINARY, "-c", "svmenu"}}) {
      testing::ChildRun child;
      child.arguments = words;
      child.directory = temp.path();
      report("status", std::to_string(testing::runChild(child).exitStatus()));
    }
    PtyOptions options;
    options.program = SVMENU_BINARY;
    options.environment = {{"TERM", "dumb"}};
    auto session = PtySession::start({"-svmenu"}, std::move(options));
    const auto status = session->waitForExit(patience);
    report("status", status ? std::to_string(*status) : "none");
    reportDatagrams(*logSocket, report);
    return 0;
  });
  if (!run.skipped.empty()) GTEST_SKIP() << "no private /dev/log: " << run.skipped;
  ASSERT_EQ(run.status, 0) << faults(run.report);
  EXPECT_EQ(run.report.at("status"), (std::vector<std::string>{"2", "2", "1"}));
  const int warning = LOG_USER | LOG_WARNING;
  const std::vector<std::string> expected{
      R"(login of root on no terminal refused: asked to run the command "ls -la \\x1b\[2J", and it runs no commands)",
      "login of root on no terminal refused: it needs a terminal on standard input and output",
      R"(login of root on /dev/pts/[0-9]+ refused: the terminal type "dumb" cannot move the cursor)",
  };
  const std::vector<std::string> datagrams =
      run.report.contains("datagram") ? run.report.at("datagram") : std::vector<std::string>{};
  ASSERT_EQ(datagrams.size(), expected.size()) << lines(datagrams);
  const std::regex form(R"(<([0-9]+)>[A-Z][a-z]{2} [ 0-9][0-9] [0-9]{2}:[0-9]{2}:[0-9]{2} svmenu\[[0-9]+\]: (.*))");
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(datagrams[i]);
    std::smatch parts;
    ASSERT_TRUE(std::regex_match(datagrams[i], parts, form));
    EXPECT_EQ(std::stoi(parts[1]), warning);
    const std::string text = parts[2];
    EXPECT_TRUE(std::regex_match(text, std::regex(expected[i]))) << expected[i];
  }
}

// A fatal error at a login whose drive C, from line 3 of /etc/svmenu.conf,
// holds no SAVANTOR. The report on the screen is the design's, cell by cell
// and colour by colour; once the terminal is given back, standard error
// names the host path looked for and the setting that named drive C; and the
// log's fatal error line carries the same.
TEST(JobLogInTerminal, AFatalErrorNamesTheHostPathAndTheSettingBesidesTheReport) {
  TempDirectory temp;
  fs::create_directories(temp.path() / "scratch");
  const fs::path drive = temp.path() / "drive";
  fs::create_directories(drive);
  const std::string report = "Path not found in module SVMENU   at address 0C04:0001";
  const std::string hostLine = "C:\\SAVANTOR is " + (drive / "SAVANTOR").string() +
                               " (drive C: from SVMENU_DRIVE_C in /etc/svmenu.conf line 3): No such file or directory";
  const testing::PrivateDevRun run = testing::runWithPrivateDev(temp.path() / "scratch", [&](const Reporter& report_) {
    auto etc = testing::PrivateEtc::make();
    if (auto* why = std::get_if<std::string>(&etc)) {
      report_("fault", "no private /etc: " + *why);
      return 1;
    }
    std::get<std::unique_ptr<testing::PrivateEtc>>(etc)->write(
        "svmenu.conf", "# drive C for the operators\n\nSVMENU_DRIVE_C=" + drive.string() + "\n");
    const std::optional<DevLogSocket> logSocket = bindLogger(report_);
    if (!logSocket) return 1;
    PtyOptions options;
    options.program = SVMENU_BINARY;
    auto session = PtySession::start({"-svmenu"}, std::move(options));
    if (!session->waitForText(22, prompt, patience)) {
      report_("fault", "no menu\n" + session->screenText());
      return 1;
    }
    session->send("1");
    if (!session->waitForText(15, "Hit any key to return to system", patience)) {
      report_("fault", "no report\n" + session->screenText());
      return 1;
    }
    session->waitUntilQuiet(std::chrono::milliseconds(200), patience);
    // The design's report: the cleared blue screen, the line on row 13 and
    // the question on row 15, in white on blue.
    Screen expected;
    expected.setColors(7, 1);
    expected.clear();
    expected.locate(13, 1);
    expected.write(report);
    expected.locate(15, 1);
    expected.write("Hit any key to return to system");
    report_("screen differences", session->differences(expected));
    const testing::OutputMark before = session->mark();
    // Keys typed during the report's pause are dropped: type until one ends it.
    for (int i = 0; i < 100 && session->running(); ++i) {
      session->send("y");
      testing::eventually([&] { return !session->running(); }, std::chrono::milliseconds(200));
    }
    const auto status = session->waitForExit(patience);
    report_("status", status ? std::to_string(*status) : "none");
    report_("after the report", session->outputSince(before));
    reportDatagrams(*logSocket, report_);
    return 0;
  });
  if (!run.skipped.empty()) GTEST_SKIP() << "no private /dev/log: " << run.skipped;
  if (faults(run.report).starts_with("no private /etc")) GTEST_SKIP() << faults(run.report);
  ASSERT_EQ(run.status, 0) << faults(run.report);
  EXPECT_EQ(run.report.at("status"), std::vector<std::string>{"1"});
  EXPECT_EQ(run.report.at("screen differences"), std::vector<std::string>{""});
  // The line comes after the terminal's own last bytes: the cursor shown.
  const std::string after = run.report.at("after the report").front();
  const std::size_t shown = after.rfind("\x1b[?25h");
  ASSERT_NE(shown, std::string::npos) << after;
  EXPECT_EQ(after.substr(shown + 6), "svmenu: " + hostLine + "\r\n");
  const std::vector<std::string>& datagrams = run.report.at("datagram");
  // In the log the backslash is escaped, as "\\".
  std::string loggedHostLine = hostLine;
  loggedHostLine.replace(loggedHostLine.find('\\'), 1, "\\\\");
  const std::string logged = "fatal error: " + report + "; " + loggedHostLine;
  const auto found = std::find_if(datagrams.begin(), datagrams.end(), [&](const std::string& datagram) {
    return datagram.starts_with("<" + std::to_string(LOG_USER | LOG_ERR) + ">") && datagram.ends_with(": " + logged);
  });
  EXPECT_NE(found, datagrams.end()) << lines(datagrams);
}

#endif  // SVCMD_BINARY

}  // namespace
}  // namespace svmenu
