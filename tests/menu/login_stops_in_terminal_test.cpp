// A login with no shell above it: Ctrl+Z stops neither the menu nor the job,
// and a hang-up during a job lets the command finish
// (login_in_terminal.h has the layout).
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "menu/login_in_terminal.h"

namespace svmenu::login_tests {
namespace {

// No shell is there to resume a stopped login: Ctrl+Z stops nothing, at the
// menu or during a job, in the session of its own that login and sshd give
// it, and in a process group that a parent could see stopped (su -) too.
TEST(LoginInTerminal, CtrlZNeverStopsTheMenuOrTheJob) {
  NEED_PRIVATE_ETC(etc);
  for (const bool ownSession : {true, false}) {
    SCOPED_TRACE(ownSession ? "a session of its own" : "a process group in another session");
    Layout layout;
    layout.tool("BACKUP", "echo 'waiting for a line'\nread line\necho \"got $line\" >> '" +
                              (layout.log / "calls").string() + "'\n");
    etc.write("svmenu.conf", layout.settings());
    auto session = startLogin(layout, {.controllingTerminal = ownSession});
    // The stop key as the terminal sends it; without a controlling terminal
    // the signal it would raise, to the whole process group.
    const auto stopKey = [&] {
      if (ownSession) {
        session->send("\x1a");
      } else {
        session->signalGroup(SIGTSTP);
      }
    };
    ASSERT_TRUE(session->waitForText(22, prompt, patience)) << session->screenText();
    stopKey();
    session->send("1");
    ASSERT_TRUE(session->waitForText(1, "waiting for a line", patience)) << session->screenText();
    stopKey();
    session->send("go\r");
    ASSERT_TRUE(session->waitUntil([](const testing::EmulatedTerminal& s) { return s.bells() >= 2; }, patience))
        << session->screenText();
    ASSERT_TRUE(session->waitForText(22, prompt, patience)) << session->screenText();
    EXPECT_EQ(layout.calls(), (std::vector<std::string>{"COPY FULL.SV STARTUP.SV", "BACKUP", "got go"}));
    stopKey();
    leaveWithFive(*session);
  }
}

// A hang-up during a job at a login: the tool's command finishes, nothing
// more starts, and the menu ends with 128 + SIGHUP.
TEST(LoginInTerminal, AHangUpDuringAJobLetsTheCommandFinish) {
  NEED_PRIVATE_ETC(etc);
  Layout layout;
  const std::string calls = (layout.log / "calls").string();
  testing::writeFile(layout.interpreter,
                     "#!/bin/sh\nprintf '%s\\n' \"$2\" >> '" + calls + "'\ncase \"$2\" in BACKUP) kill -HUP $PPID; " +
                         "sleep 0.3;; esac\nprintf 'ended %s\\n' \"$2\" >> '" + calls + "'\n",
                     0755);
  etc.write("svmenu.conf", layout.settings());
  auto session = startLogin(layout);
  ASSERT_TRUE(session->waitForText(22, prompt, patience)) << session->screenText();
  session->send("1");
  EXPECT_EQ(session->waitForExit(patience), 128 + SIGHUP) << session->screenText();
  EXPECT_EQ(layout.calls(), (std::vector<std::string>{"COPY FULL.SV STARTUP.SV", "ended COPY FULL.SV STARTUP.SV",
                                                      "BACKUP", "ended BACKUP"}));
  ASSERT_TRUE(session->mode().has_value());
  EXPECT_TRUE(testing::sameMode(*session->mode(), session->modeBefore())) << testing::describeMode(*session->mode());
}

}  // namespace
}  // namespace svmenu::login_tests
