// At a login the job gets TERM only where it names a terminal type: 1 to 64
// letters, digits, '.', '_', '+' and '-'. A TERM with a control sequence in
// it (one the menu itself survives: an unknown type is drawn for as ANSI)
// reaches no job, and the log says so; a plain one reaches the job as it
// is. In a private /etc (for /etc/svmenu.conf) and a private /dev with a
// logger's socket of the test's own; root only.
#include <gtest/gtest.h>
#include <syslog.h>

#include <map>
#include <optional>
#include <regex>
#include <string>
#include <variant>
#include <vector>

#include "support/dev_log_socket.h"
#include "support/drive_with_setups.h"
#include "support/host_fixture.h"
#include "support/private_dev.h"
#include "support/private_etc.h"
#include "support/pty_session.h"

namespace svmenu {
namespace {

namespace fs = std::filesystem;
using testing::PtyOptions;
using testing::PtySession;
using testing::Reporter;

constexpr std::string_view prompt = " Please choose only from 1 to 5 ";
constexpr std::chrono::milliseconds patience{60'000};

#ifdef SVCMD_BINARY

// A drive whose BACKUP writes the TERM it got, or "(none)", to a file
// outside drive C.
class TermDrive : public testing::DriveWithSetups {
public:
  TermDrive() {
    fs::create_directories(beside("out"));
    testing::writeExecutable(tools() / "BACKUP",
                             "#!/bin/sh\necho \"${TERM-(none)}\" > '" + (beside("out") / "term").string() + "'\n");
    fs::create_directories(scratch());
  }
  fs::path scratch() const { return beside("scratch"); }
  std::string termSeen() const { return testing::readFile(beside("out") / "term").value_or("(no run)"); }
};

// One login with this TERM: job 1, then 5. Returns what went wrong, if
// anything.
std::string loginRunsJobOne(const std::string& term) {
  PtyOptions options;
  options.program = SVMENU_BINARY;
  options.environment = {{"TERM", term}};
  auto session = PtySession::start({"-svmenu"}, std::move(options));
  if (!session->waitForText(22, prompt, patience)) return "no menu\n" + session->screenText();
  session->send("1");
  if (!session->waitUntil(
          [](const testing::EmulatedTerminal& screen) {
            return screen.bells() >= 2 && screen.rowText(22).find(prompt) != std::string::npos;
          },
          patience))
    return "no menu after job 1\n" + session->screenText();
  session->send("5");
  const auto status = session->waitForExit(patience);
  if (status != 0) return "status " + (status ? std::to_string(*status) : std::string("none"));
  return {};
}

TEST(LoginTerminalType, ATermThatIsNoTerminalTypeReachesNoJobAndTheLogSaysSo) {
  TermDrive drive;
  const std::string hostile = "xterm-256color\x1b]0;owned\x07";
  const testing::PrivateDevRun run = testing::runWithPrivateDev(drive.scratch(), [&](const Reporter& report) {
    auto made = testing::PrivateEtc::make();
    if (auto* why = std::get_if<std::string>(&made)) {
      report("skipped etc", *why);
      return 0;
    }
    std::get<std::unique_ptr<testing::PrivateEtc>>(made)->write("svmenu.conf",
                                                                "SVMENU_DRIVE_C=" + drive.drive().string() + "\n");
    const std::optional<testing::DevLogSocket> logger = testing::DevLogSocket::bind();
    if (!logger) {
      report("fault", "cannot bind /dev/log");
      return 1;
    }
    for (const std::string& term : {hostile, std::string("xterm-256color")}) {
      if (const std::string fault = loginRunsJobOne(term); !fault.empty()) report("fault", fault);
      report("term", drive.termSeen());
      for (const std::string& datagram : logger->datagrams())
        if (datagram.starts_with("<" + std::to_string(LOG_USER | LOG_WARNING) + ">")) report("warning", datagram);
    }
    return 0;
  });
  if (!run.skipped.empty()) GTEST_SKIP() << "no private /dev/log: " << run.skipped;
  if (run.report.contains("skipped etc")) GTEST_SKIP() << run.report.at("skipped etc").front();
  ASSERT_EQ(run.status, 0);
  EXPECT_FALSE(run.report.contains("fault")) << run.report.at("fault").front();
  EXPECT_EQ(run.report.at("term"), (std::vector<std::string>{"(none)\n", "xterm-256color\n"}));
  ASSERT_TRUE(run.report.contains("warning"));
  const std::vector<std::string>& warnings = run.report.at("warning");
  ASSERT_EQ(warnings.size(), 1u);
  const std::regex line(
      R"(<12>.* svmenu\[[0-9]+\]: login of root on /dev/pts/[0-9]+: the jobs get no TERM, since )"
      R"("xterm-256color\\x1b\]0;owned\\x07" is no terminal type \(1 to 64 letters, digits, '\.', '_', '\+' or '-'\))");
  EXPECT_TRUE(std::regex_match(warnings[0], line)) << warnings[0];
}

#endif  // SVCMD_BINARY

}  // namespace
}  // namespace svmenu
