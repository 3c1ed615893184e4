// The real terminal, seen from outside: svmenu runs in a pseudo-terminal as
// it would in a terminal window (support/pty_session.h), and the tests look
// at the terminal's mode, the bytes it was sent and the exit status. The
// terminal lent to a child and taken back is in
// posix_terminal_lending_test.cpp.
#include "posix/tty/posix_terminal.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/eventually.h"
#include "support/host_fixture.h"
#include "support/pty_session.h"
#include "support/raw_mode.h"

namespace svmenu {
namespace {

using namespace std::chrono_literals;
using testing::describeMode;
using testing::eventually;
using testing::isRaw;
using testing::PtyOptions;
using testing::PtySession;
using testing::sameMode;

constexpr std::string_view prompt = " Please choose only from 1 to 5 ";

bool rawNow(const PtySession& run) {
  const auto mode = run.mode();
  return mode && isRaw(*mode);
}
bool restored(const PtySession& run) {
  const auto mode = run.mode();
  return mode && sameMode(*mode, run.modeBefore());
}
std::string modeNow(const PtySession& run) {
  const auto mode = run.mode();
  return mode ? describeMode(*mode) : "no mode";
}

// A drive C with the tool's directory, and /bin/true as the command
// interpreter: every job runs, and does nothing.
class JobDrive {
public:
  JobDrive() { std::filesystem::create_directories(drive_ / "SAVANTOR"); }
  testing::EnvChanges environment() const {
    return {{"SVMENU_DRIVE_C", drive_.path().string()}, {"COMSPEC", "/bin/true"}};
  }

private:
  testing::TempDirectory drive_;
};

// svmenu in an 80 x 25 pseudo-terminal.
std::unique_ptr<PtySession> startMenu(PtyOptions options = {}) {
  return PtySession::start({SVMENU_BINARY}, std::move(options));
}
PtyOptions withEnvironment(testing::EnvChanges environment) {
  PtyOptions options;
  options.environment = std::move(environment);
  return options;
}

std::size_t count(const std::string& text, std::string_view what) {
  std::size_t n = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

TEST(PosixTerminal, ANormalEndRestoresTheModeAndLeavesTheScreen) {
  auto run = startMenu();
  ASSERT_TRUE(run->waitForText(22, prompt)) << run->screenText();
  EXPECT_TRUE(eventually([&] { return rawNow(*run); })) << modeNow(*run);
  EXPECT_FALSE(run->cursorVisible());

  run->send("5");
  EXPECT_EQ(run->waitForExit(), 0);
  EXPECT_TRUE(restored(*run)) << modeNow(*run) << " / " << describeMode(run->modeBefore());
  EXPECT_TRUE(run->cursorVisible());
  // Colours reset for what follows, bracketed paste off again, no alternate screen.
  const std::string output = run->output();
  EXPECT_NE(output.rfind("\x1b[0m"), std::string::npos);
  EXPECT_GT(output.rfind("\x1b[?2004l"), output.rfind("\x1b[?2004h"));
  EXPECT_EQ(output.find("\x1b[?1049"), std::string::npos);
  EXPECT_EQ(output.find("\x1b[?47"), std::string::npos);
}

struct Ending {
  int signal;
  int status;
};

class PosixTerminalSignal : public ::testing::TestWithParam<Ending> {};

TEST_P(PosixTerminalSignal, RestoresTheModeAndEndsWith128PlusTheSignal) {
  auto run = startMenu();
  ASSERT_TRUE(run->waitForText(22, prompt)) << run->screenText();
  ASSERT_TRUE(eventually([&] { return rawNow(*run); }));
  run->signal(GetParam().signal);
  EXPECT_EQ(run->waitForExit(), GetParam().status);
  EXPECT_TRUE(restored(*run)) << modeNow(*run);
  EXPECT_TRUE(run->cursorVisible());
}

INSTANTIATE_TEST_SUITE_P(Endings, PosixTerminalSignal,
                         ::testing::Values(Ending{SIGTERM, 143}, Ending{SIGHUP, 129}, Ending{SIGINT, 130},
                                           Ending{SIGQUIT, 131}),
                         [](const auto& info) { return std::to_string(info.param.signal); });

class PosixTerminalFault : public ::testing::TestWithParam<int> {};

TEST_P(PosixTerminalFault, RestoresTheModeBeforeDying) {
  auto run = startMenu();
  ASSERT_TRUE(run->waitForText(22, prompt)) << run->screenText();
  ASSERT_TRUE(eventually([&] { return rawNow(*run); }));
  run->signal(GetParam());
  const auto status = run->waitForExit();
  ASSERT_TRUE(status.has_value()) << run->screenText();
  // Dead of the signal, or ended by a sanitizer's report of it: never success.
  EXPECT_NE(*status, 0);
  EXPECT_TRUE(restored(*run)) << modeNow(*run);
  EXPECT_TRUE(run->cursorVisible());
}

INSTANTIATE_TEST_SUITE_P(Faults, PosixTerminalFault, ::testing::Values(SIGSEGV, SIGABRT, SIGBUS),
                         [](const auto& info) { return std::to_string(info.param); });

TEST(PosixTerminal, AFatalErrorReportRestoresTheModeAndEndsWithStatus1) {
  // A drive C without the tool's directory: choice 1 fails with its report.
  const testing::TempDirectory drive;
  auto run = startMenu(withEnvironment({{"SVMENU_DRIVE_C", drive.path().string()}}));
  ASSERT_TRUE(run->waitForText(22, prompt)) << run->screenText();
  run->send("1");
  ASSERT_TRUE(run->waitUntil([](const testing::EmulatedTerminal& terminal) {
    for (int row = 1; row <= terminal.rows(); ++row)
      if (terminal.rowText(row).find("Hit any key") != std::string::npos) return true;
    return false;
  })) << run->screenText();
  // Keys typed during the report's pause are discarded: type until it ends.
  for (int i = 0; i < 100 && run->running(); ++i) {
    run->send("x");
    eventually([&] { return !run->running(); }, 200ms);
  }
  EXPECT_EQ(run->waitForExit(), 1);
  EXPECT_TRUE(restored(*run)) << modeNow(*run);
}

struct Redirected {
  const char* name;
  const char* input;
  std::size_t bells;
};

class PosixTerminalRedirected : public ::testing::TestWithParam<Redirected> {};

TEST_P(PosixTerminalRedirected, EndsWithStatus0AndLeavesTheTerminalAlone) {
  const JobDrive drive;
  PtyOptions options = withEnvironment(drive.environment());
  options.input = GetParam().input;
  auto run = startMenu(options);
  EXPECT_EQ(run->waitForExit(), 0) << run->screenText();
  EXPECT_TRUE(restored(*run)) << modeNow(*run);
  // Each byte is a key: "1" runs a job (two bells when it returns), "5" ends.
  const std::string output = run->output();
  EXPECT_EQ(count(output, "\a"), GetParam().bells);
  // No question is asked of a terminal whose answer could not be read.
  EXPECT_EQ(output.find("\x1b[6n"), std::string::npos);
  EXPECT_EQ(output.find("\x1b[?2004h"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Inputs, PosixTerminalRedirected,
                         ::testing::Values(Redirected{"empty", "", 0}, Redirected{"no_choice", "xyz", 0},
                                           Redirected{"one_then_five", "15", 2}),
                         [](const auto& info) { return std::string(info.param.name); });

// "15" before the program is even ready: the "1" is kept and runs its job;
// the "5" was typed ahead of the job, which left it unread, and is thrown
// away when the job has ended. The menu waits for a "5" typed after that.
TEST(PosixTerminal, KeysTypedAheadAreKeptAndWhatAJobLeftIsThrownAway) {
  const JobDrive drive;
  auto run = startMenu(withEnvironment(drive.environment()));
  run->send("15");
  ASSERT_TRUE(run->waitUntil([](const testing::EmulatedTerminal& terminal) { return terminal.bells() >= 2; }))
      << run->screenText();
  ASSERT_TRUE(run->waitForText(22, prompt)) << run->screenText();
  ASSERT_TRUE(run->waitUntilQuiet(300ms));
  EXPECT_TRUE(run->running());
  run->send("5");
  EXPECT_EQ(run->waitForExit(), 0) << run->screenText();
  EXPECT_EQ(count(run->output(), "\a"), 2u);
  EXPECT_TRUE(restored(*run)) << modeNow(*run);
}

// The whole output of a run that types `keys` at the prompt, then "5".
std::string outputWith(std::string_view keys) {
  auto run = startMenu();
  EXPECT_TRUE(run->waitForText(22, prompt));
  EXPECT_TRUE(eventually([&] { return rawNow(*run); }));
  run->send(keys);
  run->send("5");
  EXPECT_EQ(run->waitForExit(), 0);
  return run->output();
}

TEST(PosixTerminal, ARejectedKeySendsNothing) {
  // The keys are taken in order, so if a rejected key had sent anything it
  // would stand between the first frame and the end.
  const std::string plain = outputWith("");
  EXPECT_EQ(outputWith("x"), plain);
  EXPECT_EQ(outputWith("x\r0 9"), plain);
  EXPECT_EQ(outputWith("\x1b[15~"), plain);   // F5
  EXPECT_EQ(outputWith("\x1b" "1"), plain);   // Alt+1
  EXPECT_EQ(outputWith("\x1b[1;5A\x1bOP"), plain);
  EXPECT_EQ(outputWith("\x1b[200~12345\x1b[201~"), plain);  // a paste
}

TEST(PosixTerminal, SuspendRestoresTheModeAndResumeRepaints) {
  // In a process group of its own, as a shell runs a job: there the stop
  // takes effect.
  PtyOptions options;
  options.controllingTerminal = false;
  auto run = startMenu(options);
  ASSERT_TRUE(run->waitForText(22, prompt)) << run->screenText();
  ASSERT_TRUE(eventually([&] { return rawNow(*run); }));
  run->signal(SIGTSTP);
  ASSERT_TRUE(run->waitUntilStopped());
  EXPECT_TRUE(restored(*run)) << modeNow(*run);
  // The last bytes before the stop may still be on their way.
  EXPECT_TRUE(run->waitUntil([](const testing::EmulatedTerminal& terminal) { return terminal.cursorVisible(); }));
  EXPECT_GT(run->output().rfind("\x1b[?2004l"), run->output().rfind("\x1b[?2004h"));

  const testing::OutputMark stopped = run->mark();
  run->signal(SIGCONT);
  ASSERT_TRUE(eventually([&] { return rawNow(*run); })) << modeNow(*run);
  // Everything is drawn again, from a cleared terminal.
  ASSERT_TRUE(eventually([&] {
    const std::string since = run->outputSince(stopped);
    const auto cleared = since.find("\x1b[2J");
    return cleared != std::string::npos && since.find(prompt, cleared) != std::string::npos;
  })) << run->screenText();
  EXPECT_FALSE(run->cursorVisible());
  EXPECT_NE(run->outputSince(stopped).find("\x1b[?2004h"), std::string::npos);
  EXPECT_NE(run->rowText(22).find(prompt), std::string::npos);

  run->send("5");
  EXPECT_EQ(run->waitForExit(), 0);
  EXPECT_TRUE(restored(*run)) << modeNow(*run);
}

TEST(PosixTerminal, ASmallTerminalShowsANoticeUntilItIsLargeEnough) {
  auto run = startMenu();
  ASSERT_TRUE(run->waitForText(22, prompt)) << run->screenText();
  run->resize(20, 60);
  ASSERT_TRUE(run->waitForText(1, "Please enlarge")) << run->screenText();
  EXPECT_EQ(run->rowText(1).substr(0, 14), "Please enlarge");

  const testing::OutputMark small = run->mark();
  run->resize(30, 100);
  ASSERT_TRUE(eventually([&] { return run->outputSince(small).find(prompt) != std::string::npos; }));
  ASSERT_TRUE(run->waitForText(22, prompt)) << run->screenText();
  // Beside the picture the terminal keeps its own colours.
  EXPECT_EQ(run->cell(22, 90).background, -1);
  EXPECT_EQ(run->cell(28, 10).background, -1);

  run->send("5");
  EXPECT_EQ(run->waitForExit(), 0);
}

}  // namespace
}  // namespace svmenu
