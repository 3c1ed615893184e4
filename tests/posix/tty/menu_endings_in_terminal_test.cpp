// How the menu in a real terminal ends: with standard output that takes
// nothing, on each way out and its status, and under input that never runs
// dry, each time giving the terminal back as it was
// (menu_in_terminal.h has the fixture).
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "posix/tty/menu_in_terminal.h"
#include "support/sequence_audit.h"

namespace svmenu::testing {
namespace {

using namespace std::chrono_literals;

// Standard output that takes nothing: the menu still reads its keys, runs
// its jobs and ends, and gives the keyboard back.
struct LostOutput {
  const char* name;
  const char* script;  // sh, with the program as $0
  const char* keys;  // typed once the keyboard is raw, if any; then "5" until the end
  const char* ending;  // what the script shows at the end
  std::initializer_list<int> jobs;
};

std::ostream& operator<<(std::ostream& out, const LostOutput& lost) { return out << lost.name; }

class MenuWithoutItsOutput : public MenuInTerminal, public ::testing::WithParamInterface<LostOutput> {};

TEST_P(MenuWithoutItsOutput, EndsAndRestoresTheTerminal) {
  PtyOptions options;
  options.environment = {{"SVMENU_DRIVE_C", drive_.path().string()}, {"COMSPEC", interpreter().string()}};
  PtySession run({"/bin/sh", "-c", GetParam().script, SVMENU_BINARY}, options);
  if (*GetParam().keys != '\0') {
    ASSERT_TRUE(eventually([&] { return run.mode() && !sameMode(*run.mode(), run.modeBefore()); }))
        << "the keyboard never went raw";
    run.send(GetParam().keys);
    // A "5" typed while the job runs is thrown away with what the job left:
    // type it until the menu, back from the job, takes it.
    ASSERT_TRUE(jobsRan(GetParam().jobs));
    for (int i = 0; i < 100 && run.running(); ++i) {
      run.send("5");
      eventually([&] { return !run.running(); }, 200ms);
    }
  }
  EXPECT_EQ(run.waitForExit(), 0);
  EXPECT_NE(run.screenText().find(GetParam().ending), std::string::npos) << run.screenText();
  EXPECT_EQ(commands(), jobs(GetParam().jobs));
  ASSERT_TRUE(run.mode().has_value());
  EXPECT_TRUE(sameMode(*run.mode(), run.modeBefore())) << describeMode(*run.mode());
}

const LostOutput lostOutputs[] = {
    // Every write fails: the menu goes on blind.
    {"closed", "\"$0\" >&-; echo \"ended with $?\" >&2", "1", "ended with 0", {1}},
    // The reader is gone before the first frame: SIGPIPE ends the program
    // at its first wait, as it would end any program writing to a pipe.
    {"broken_pipe", "{ sleep 0.2; \"$0\"; echo \"ended with $?\" >&2; } | true", "", "ended with 141", {}},
};

INSTANTIATE_TEST_SUITE_P(Outputs, MenuWithoutItsOutput, ::testing::ValuesIn(lostOutputs),
                         [](const auto& info) { return std::string(info.param.name); });

// How the program ends, and with what status.
struct Ending {
  const char* name;
  int signal;  // 0: by a key
  bool withoutToolDirectory;
  int status;
};

std::ostream& operator<<(std::ostream& out, const Ending& ending) { return out << ending.name; }

class EndingInTerminal : public MenuInTerminal, public ::testing::WithParamInterface<Ending> {};

TEST_P(EndingInTerminal, GivesTheTerminalBackAsItWas) {
  if (GetParam().withoutToolDirectory) std::filesystem::remove(drive_.path() / "SAVANTOR");
  auto run = start();
  ASSERT_TRUE(run->waitForText(22, prompt)) << run->screenText();
  if (GetParam().signal != 0) {
    run->signal(GetParam().signal);
  } else if (GetParam().withoutToolDirectory) {
    // A key typed with the choice is dropped by the report's pause; so are
    // keys typed during it: type until one ends the program.
    run->send("1x");
    ASSERT_TRUE(run->waitUntil(anyRowShows("Hit any key to return to system"))) << run->screenText();
    EXPECT_NE(run->screenText().find("Path not found"), std::string::npos) << run->screenText();
    for (int i = 0; i < 100 && run->running(); ++i) {
      run->send("y");
      eventually([&] { return !run->running(); }, 200ms);
    }
  } else {
    run->send("5");
  }
  EXPECT_EQ(run->waitForExit(), GetParam().status) << run->screenText();
  ASSERT_TRUE(run->mode().has_value());
  EXPECT_TRUE(sameMode(*run->mode(), run->modeBefore())) << describeMode(*run->mode());
  EXPECT_TRUE(run->cursorVisible());
  std::string output = run->output();
  if (GetParam().withoutToolDirectory) {
    // After the terminal's last bytes, standard error's one line of the
    // host's side: the host path that was looked for, and where drive C came
    // from. Plain text, which changes no mode.
    const std::string hostLine = "svmenu: C:\\SAVANTOR is " + (drive_.path() / "SAVANTOR").string() +
                                 " (drive C: from SVMENU_DRIVE_C in the environment): No such file or directory\r\n";
    EXPECT_TRUE(output.ends_with(hostLine)) << spelt(output.substr(output.size() - 200));
    if (output.ends_with(hostLine)) output.resize(output.size() - hostLine.size());
  }
  EXPECT_TRUE(output.ends_with(endingBytes)) << spelt(output.substr(output.size() - 40));
  EXPECT_EQ(commands(), jobs({}));
}

const Ending endings[] = {
    {"choice_5", 0, false, 0},
    {"fatal_error", 0, true, 1},
    {"SIGTERM", SIGTERM, false, 128 + SIGTERM},
    {"SIGHUP", SIGHUP, false, 128 + SIGHUP},
    {"SIGINT", SIGINT, false, 128 + SIGINT},
    {"SIGQUIT", SIGQUIT, false, 128 + SIGQUIT},
};

INSTANTIATE_TEST_SUITE_P(Endings, EndingInTerminal, ::testing::ValuesIn(endings),
                         [](const auto& info) { return std::string(info.param.name); });

// Input that never runs dry: the wait for a key returns at once with input
// ready every time, and a signal that waits, blocked, to be delivered is
// never delivered by it. SIGTERM and SIGHUP must end the menu all the same.
struct Flood {
  const char* name;
  bool fromPipe;  // else keys typed on the terminal without a pause
  int signal;
  int status;
};

std::ostream& operator<<(std::ostream& out, const Flood& flood) { return out << flood.name; }

class FloodedMenu : public MenuInTerminal, public ::testing::WithParamInterface<Flood> {};

TEST_P(FloodedMenu, EndsOnATerminatingSignal) {
  PtyOptions options;
  if (GetParam().fromPipe) {
    options.input = std::string(64, 'x');
    options.inputRepeats = true;
  }
  auto run = start(std::move(options));
  std::atomic<bool> flooding{true};
  std::thread typist;
  if (!GetParam().fromPipe) {
    typist = std::thread([&] {
      while (flooding) run->send(std::string(64, 'x'), 50ms);
    });
  }
  ASSERT_TRUE(run->waitForText(22, prompt)) << run->screenText();
  // The menu is reading the flood: its read count keeps rising.
  const auto before = bytesRead(run->pid());
  if (before) {
    EXPECT_TRUE(eventually([&] { return bytesRead(run->pid()).value_or(0) > *before + 1000; }));
  }
  run->signal(GetParam().signal);
  const auto status = run->waitForExit();
  flooding = false;
  if (typist.joinable()) typist.join();
  EXPECT_EQ(status, GetParam().status) << run->screenText();
  ASSERT_TRUE(run->mode().has_value());
  EXPECT_TRUE(sameMode(*run->mode(), run->modeBefore())) << describeMode(*run->mode());
  EXPECT_TRUE(run->cursorVisible());
  EXPECT_EQ(commands(), jobs({}));
}

const Flood floods[] = {
    {"pipe_SIGTERM", true, SIGTERM, 128 + SIGTERM},
    {"pipe_SIGHUP", true, SIGHUP, 128 + SIGHUP},
    {"keys_SIGTERM", false, SIGTERM, 128 + SIGTERM},
    {"keys_SIGHUP", false, SIGHUP, 128 + SIGHUP},
};

INSTANTIATE_TEST_SUITE_P(Floods, FloodedMenu, ::testing::ValuesIn(floods),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace svmenu::testing
