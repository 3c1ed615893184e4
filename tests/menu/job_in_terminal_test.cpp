// The whole program in a pseudo-terminal, as an operator meets it: the demo
// drive's backup run from the menu, and the fatal reports of a launch that
// cannot go ahead.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "console/screen.h"
#include "support/emulated_terminal.h"
#include "support/host_fixture.h"
#include "support/logging_interpreter.h"
#include "support/pty_session.h"
#include "support/screen_fixtures.h"
#include "support/screen_picture.h"

namespace svmenu {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::EnvChanges;
using testing::PtyOptions;
using testing::PtySession;
using testing::TempDirectory;

constexpr std::string_view prompt = " Please choose only from 1 to 5 ";
// Waits on a loaded machine: the demo tool runs tar and sh.
constexpr std::chrono::milliseconds patience{60'000};

std::unique_ptr<PtySession> startMenu(EnvChanges environment) {
  PtyOptions options;
  options.environment = std::move(environment);
  return PtySession::start({SVMENU_BINARY}, std::move(options));
}

// Which rows of the emulator show `text`.
std::vector<int> rowsShowing(const PtySession& session, std::string_view text) {
  std::vector<int> rows;
  for (int row = 1; row <= screenRows; ++row) {
    if (session.rowText(row).find(text) != std::string::npos) rows.push_back(row);
  }
  return rows;
}

// The screen as it stood when the first `text` had arrived: the output up to
// and including it, fed to a fresh emulator. Nothing if it never came.
std::unique_ptr<testing::EmulatedTerminal> screenWhen(const std::string& output, std::string_view text) {
  const auto at = output.find(text);
  if (at == std::string::npos) return nullptr;
  auto terminal = std::make_unique<testing::EmulatedTerminal>();
  terminal->feed(std::string_view(output).substr(0, at + text.size()));
  return terminal;
}

// Keys typed during the report's pause are discarded: type until it ends.
std::optional<int> answerTheReport(PtySession& session) {
  for (int i = 0; i < 300; ++i) {
    session.send("x");
    if (const auto status = session.waitForExit(200ms)) return status;
  }
  return session.waitForExit(patience);
}

// What `make demo` shows: the bundled demo drive, the svcmd beside the menu
// (no COMSPEC), choice 1, the demo backup's report and its Enter, two bells,
// the menu back with the mark, then choice 5 and the closing box in view.
TEST(JobInTerminal, TheDemoDriveRoundTripFromTheMenu) {
#ifndef SVCMD_BINARY
  GTEST_SKIP() << "svcmd is not built";
#else
  TempDirectory temp;
  const fs::path drive = temp.path() / "drive-c";
  fs::copy(fs::path(SVMENU_SOURCE_DIR) / "examples" / "drive-c", drive, fs::copy_options::recursive);

  auto session = startMenu({{"SVMENU_DRIVE_C", drive.string()}, {"COMSPEC", std::nullopt}});
  ASSERT_TRUE(session->waitForText(22, prompt, patience)) << session->screenText();
  EXPECT_EQ(session->bells(), 0);

  session->send("1");
  ASSERT_TRUE(session->waitUntil(testing::anyRowShows("Press Enter to return to the menu."), patience))
      << session->screenText();
  // The tool's report, from the top of the screen cleared after the copy.
  EXPECT_EQ(rowsShowing(*session, "SAVANTOR BACKUP: FULL backup of C:\\DATA"), std::vector<int>{1})
      << session->screenText();
  EXPECT_FALSE(rowsShowing(*session, "archive   C:\\BACKUPS\\0001-FULL.TAR").empty()) << session->screenText();
  EXPECT_FALSE(rowsShowing(*session, "SAVANTOR BACKUP: done.").empty()) << session->screenText();
  EXPECT_TRUE(rowsShowing(*session, "file(s) copied").empty());  // cleared before the tool started
  EXPECT_TRUE(session->cursorVisible());
  EXPECT_EQ(session->bells(), 0);

  // The copy's report appeared where the cycle left the cursor: row 12,
  // column 1, on the cleared blue screen.
  const auto atCopy = screenWhen(session->output(), "        1 file(s) copied");
  ASSERT_TRUE(atCopy) << "no copy report in the output";
  EXPECT_EQ(atCopy->rowText(12).substr(0, 24), "        1 file(s) copied");
  EXPECT_EQ(atCopy->cell(12, 9).background, testing::ansiIndexOf(1));
  EXPECT_EQ(atCopy->cell(12, 9).foreground, testing::ansiIndexOf(7));
  for (const int row : {1, 11, 13}) EXPECT_EQ(atCopy->rowText(row), std::string(80, ' ')) << row;

  session->send("\r");
  ASSERT_TRUE(session->waitForText(22, prompt, patience)) << session->screenText();
  ASSERT_TRUE(session->waitUntil([](const testing::EmulatedTerminal& screen) { return screen.bells() >= 2; }));
  EXPECT_EQ(session->bells(), 2);
  EXPECT_FALSE(session->cursorVisible());

  // The menu again, with the mark of entry 1 alone: white on red.
  const testing::TerminalCell mark = session->cell(9, 14);
  EXPECT_EQ(mark.character, U'\u221A');
  EXPECT_EQ(mark.foreground, testing::ansiIndexOf(7));
  EXPECT_EQ(mark.background, testing::ansiIndexOf(4));
  const Screen unmarked =
      testing::screenFromPictures(testing::unmarkedGlyphs, testing::unmarkedColours, Position{20, 1});
  const std::string changed = session->differences(unmarked, 20);
  EXPECT_EQ(changed.substr(0, changed.find(':')), "row 9 col 14") << changed;
  EXPECT_EQ(changed.find('\n'), changed.size() - 1) << changed;  // one cell only

  // The backup is on the demo drive.
  EXPECT_TRUE(fs::is_regular_file(drive / "BACKUPS" / "0001-FULL.TAR"));
  EXPECT_TRUE(fs::is_regular_file(drive / "BACKUPS" / "BASELINE"));
  EXPECT_EQ(testing::readFile(drive / "SAVANTOR" / "STARTUP.SV"), testing::readFile(drive / "SAVANTOR" / "FULL.SV"));

  session->send("5");
  EXPECT_EQ(session->waitForExit(patience), 0) << session->screenText();
  const Screen closing =
      testing::screenFromPictures(testing::closingGlyphs, testing::uniformColours('b'), Position{23, 1});
  EXPECT_EQ(session->differences(closing), "") << session->screenText();
  EXPECT_EQ(session->bells(), 2);
#endif
}

// Keys typed ahead reach the job: "1y5" in one write chooses the full backup,
// the tool asks for a key and reads "y". The menu reads nothing between the
// key that chose the job and the tool; the "5" the tool did not read is
// thrown away, and only a "5" typed after the job ends the menu.
TEST(JobInTerminal, KeysTypedAfterTheChoiceReachTheTool) {
#ifndef SVCMD_BINARY
  GTEST_SKIP() << "svcmd is not built";
#else
  TempDirectory temp;
  const fs::path drive = temp.path() / "drive-c";
  testing::writeFile(drive / "SAVANTOR" / "FULL.SV", "MODE=FULL\r\n");
  // A tool that reads one key, as a DOS program asking y/n does: one byte,
  // without waiting for a line.
  testing::writeExecutable(drive / "SAVANTOR" / "BACKUP",
                           "#!/bin/sh\n"
                           "saved=$(stty -g)\n"
                           "stty -icanon -echo min 1 time 0\n"
                           "key=$(dd bs=1 count=1 2>/dev/null)\n"
                           "stty \"$saved\"\n"
                           "printf '%s' \"$key\" > \"$(dirname \"$0\")/KEY\"\n");
  auto session = startMenu({{"SVMENU_DRIVE_C", drive.string()}, {"COMSPEC", std::nullopt}});
  ASSERT_TRUE(session->waitForText(22, prompt, patience)) << session->screenText();
  session->send("1y5");
  ASSERT_TRUE(session->waitUntil([](const testing::EmulatedTerminal& screen) { return screen.bells() >= 2; },
                                 patience))
      << session->screenText();
  ASSERT_TRUE(session->waitForText(22, prompt, patience)) << session->screenText();
  ASSERT_TRUE(session->waitUntilQuiet(300ms, patience));
  EXPECT_TRUE(session->running());
  session->send("5");
  EXPECT_EQ(session->waitForExit(patience), 0) << session->screenText();
  EXPECT_EQ(testing::readFile(drive / "SAVANTOR" / "KEY"), "y");
  EXPECT_EQ(session->output().find("\x1b[6n"), std::string::npos);  // never asked where the cursor was
#endif
}

// `make demo`'s script: the menu on a copy of the demo drive made in the build
// directory on the first run and kept afterwards, without a COMSPEC left in
// the caller's environment; the source tree is not written.
TEST(JobInTerminal, TheDemoScriptRunsTheMenuOnItsOwnCopyOfTheDemoDrive) {
#ifndef SVCMD_BINARY
  GTEST_SKIP() << "svcmd is not built";
#else
  TempDirectory build;
  fs::create_symlink(SVMENU_BINARY, build / "svmenu");
  fs::create_symlink(SVCMD_BINARY, build / "svcmd");
  const fs::path examples = fs::path(SVMENU_SOURCE_DIR) / "examples" / "drive-c";
  const auto bundled = testing::treeOf(examples);
  const std::vector<std::string> demo{(fs::path(SVMENU_SOURCE_DIR) / "scripts" / "demo.sh").string(),
                                      build.path().string()};
  const EnvChanges environment{{"COMSPEC", (build / "no-such-interpreter").string()},
                               {"SVMENU_DRIVE_C", "/nonexistent"}};
  {
    PtyOptions options;
    options.environment = environment;
    auto session = PtySession::start(demo, options);
    ASSERT_TRUE(session->waitForText(22, prompt, patience)) << session->screenText();
    EXPECT_EQ(testing::treeOf(build / "drive-c"), bundled);
    session->send("1");
    ASSERT_TRUE(session->waitUntil(testing::anyRowShows("SAVANTOR BACKUP: done."), patience))
        << session->screenText();
    session->send("\r");
    ASSERT_TRUE(session->waitForText(22, prompt, patience)) << session->screenText();
    session->send("5");
    EXPECT_EQ(session->waitForExit(patience), 0) << session->screenText();
  }
  EXPECT_TRUE(fs::is_regular_file(build / "drive-c" / "BACKUPS" / "0001-FULL.TAR"));
  {
    // A second run keeps the drive with its backups.
    PtyOptions options;
    options.environment = environment;
    auto session = PtySession::start(demo, options);
    ASSERT_TRUE(session->waitForText(22, prompt, patience)) << session->screenText();
    session->send("5");
    EXPECT_EQ(session->waitForExit(patience), 0) << session->screenText();
  }
  EXPECT_TRUE(fs::is_regular_file(build / "drive-c" / "BACKUPS" / "0001-FULL.TAR"));
  EXPECT_EQ(testing::treeOf(examples), bundled);
#endif
}

// A launch that cannot go ahead ends the program with the report on the
// screen, below row 12 where the cycle left the cursor, and a wait for a key;
// exit status 1, and no command has run.
TEST(JobInTerminal, ALaunchThatCannotGoAheadIsReportedOnTheScreen) {
  constexpr const char* pathNotFound = "Path not found in module SVMENU   at address 0C04:0001";
  constexpr const char* illegalCall = "Illegal function call in module SVMENU   at address 0C04:0003";
  enum class Comspec { logging, missing, directory, notExecutable, empty };
  struct Case {
    const char* title;
    bool toolDirectory;  // drive C holds SAVANTOR
    bool driveExists;
    Comspec comspec;
    const char* report;
  };
  const Case cases[] = {
      {"no tool directory", false, true, Comspec::logging, pathNotFound},
      {"drive C names a missing directory", false, false, Comspec::logging, pathNotFound},
      {"COMSPEC names a missing file", true, true, Comspec::missing, illegalCall},
      {"COMSPEC names a directory", true, true, Comspec::directory, illegalCall},
      {"COMSPEC names a file that may not be executed", true, true, Comspec::notExecutable, illegalCall},
      {"COMSPEC is empty", true, true, Comspec::empty, illegalCall},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    TempDirectory temp;
    const fs::path drive = temp.path() / "drive";
    if (c.driveExists) fs::create_directories(drive);
    if (c.toolDirectory) fs::create_directories(drive / "SAVANTOR");
    const fs::path log = temp.path() / "calls.log";
    const fs::path logging = temp.path() / "logcmd";
    testing::writeLoggingInterpreter(logging, log);
    testing::writeFile(temp.path() / "plain", "#!/bin/sh\n", 0644);
    // A directory in the scratch folder: one whose own directory (/tmp, say)
    // any account may write would refuse root's job before the start.
    fs::create_directories(temp.path() / "folder");
    const std::string comspec = c.comspec == Comspec::logging         ? logging.string()
                                : c.comspec == Comspec::missing       ? (temp.path() / "missing").string()
                                : c.comspec == Comspec::directory     ? (temp.path() / "folder").string()
                                : c.comspec == Comspec::notExecutable ? (temp.path() / "plain").string()
                                                                      : std::string();

    auto session = startMenu({{"SVMENU_DRIVE_C", drive.string()}, {"COMSPEC", comspec}});
    ASSERT_TRUE(session->waitForText(22, prompt, patience)) << session->screenText();
    session->send("1");
    ASSERT_TRUE(session->waitForText(15, "Hit any key to return to system", patience)) << session->screenText();
    EXPECT_EQ(session->rowText(13).substr(0, std::string_view(c.report).size()), c.report) << session->screenText();
    for (const int row : {1, 12, 14}) EXPECT_EQ(session->rowText(row), std::string(80, ' ')) << row;
    EXPECT_EQ(session->bells(), 0);

    EXPECT_EQ(answerTheReport(*session), 1) << session->screenText();
    EXPECT_FALSE(fs::exists(log));
    EXPECT_FALSE(fs::exists(drive / "SAVANTOR" / "STARTUP.SV"));
    // The report stays in view after the end.
    EXPECT_EQ(session->rowText(13).substr(0, std::string_view(c.report).size()), c.report);
  }
}

// The report pauses and waits for a key only when standard input and output
// are both terminals. With either one redirected it ends at its own line and
// the program ends with status 1 at once, though no key follows the "1".
TEST(JobInTerminal, WithOneEndRedirectedTheReportWaitsForNoKey) {
  constexpr std::string_view report = "Path not found in module SVMENU   at address 0C04:0001";
  TempDirectory temp;
  const fs::path drive = temp.path() / "drive";  // no tool directory: choice 1 fails
  fs::create_directories(drive);
  const fs::path written = temp.path() / "screen.out";
  const struct {
    const char* title;
    std::vector<std::string> argv;
    bool outputToFile;  // and the key typed on the terminal; else the key comes through the pipe
  } cases[] = {
      {"input from a pipe", {"/bin/sh", "-c", "printf 1 | \"$0\"", SVMENU_BINARY}, false},
      {"output to a file", {"/bin/sh", "-c", "exec \"$0\" > \"$1\"", SVMENU_BINARY, written.string()}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    PtyOptions options;
    options.environment = {{"SVMENU_DRIVE_C", drive.string()}, {"COMSPEC", "/bin/true"}};
    auto session = PtySession::start(c.argv, std::move(options));
    if (c.outputToFile) session->send("1");  // typed ahead: kept until the prompt takes it
    EXPECT_EQ(session->waitForExit(patience), 1) << session->screenText();

    // What the program sent to its standard output, shown by an emulator.
    const std::string output = c.outputToFile ? testing::readFile(written).value_or("") : session->output();
    testing::EmulatedTerminal screen;
    screen.feed(output);
    EXPECT_EQ(screen.rowText(13).substr(0, report.size()), report) << output;
    EXPECT_EQ(output.find("Hit any key"), std::string::npos);
  }
}

// A drive C whose setup copy runs the real svcmd under a file size limit
// (with SIGXFSZ at its default, as the menu gives every child), so that
// FULL.SV is too large to copy; DAILY.SV is small enough. The interpreter
// logs each command line it is given and runs BACKUP as a no-op.
struct LimitedDrive {
  LimitedDrive() {
    fs::create_directories(tools());
    testing::writeFile(tools() / "FULL.SV", std::string(300'000, 'f'));
    testing::writeFile(tools() / "DAILY.SV", "daily\n");
    testing::writeFile(tools() / "STARTUP.SV", "previous\n");
    testing::writeExecutable(interpreter(), "#!/bin/sh\n"
                                            "printf '%s\\n' \"$2\" >> '" +
                                                log().string() +
                                                "'\n"
                                                "case \"$2\" in COPY*) ulimit -f 8; exec '" SVCMD_BINARY
                                                "' \"$@\";; esac\n"
                                                "exit 0\n");
  }
  fs::path tools() const { return temp.path() / "drive" / "SAVANTOR"; }
  fs::path interpreter() const { return temp.path() / "limited-cmd"; }
  fs::path log() const { return temp.path() / "calls.log"; }
  std::vector<std::string> calls() const { return testing::readLines(log()); }
  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(tools())) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  TempDirectory temp;
};

// The copy fails: its report and the line under it stay in view until a key
// comes, the tool is not started, the entry gets no mark, STARTUP.SV is the
// one before and no temporary file is left; the next choice works.
TEST(JobInTerminal, ASetupCopyThatFailsLeavesItsReportInViewAndNeverStartsTheTool) {
#ifndef SVCMD_BINARY
  GTEST_SKIP() << "svcmd is not built";
#else
  constexpr std::string_view copyReport = "Cannot write STARTUP.SV - File too large";
  constexpr std::string_view line = "The tool was not started: its setup file could not be put in place.";
  LimitedDrive drive;
  auto session = startMenu({{"SVMENU_DRIVE_C", (drive.temp.path() / "drive").string()},
                            {"COMSPEC", drive.interpreter().string()}});
  ASSERT_TRUE(session->waitForText(22, prompt, patience)) << session->screenText();

  session->send("1");
  ASSERT_TRUE(session->waitForText(13, line, patience)) << session->screenText();
  // Nothing more comes until a key: the report is still in view after that.
  ASSERT_TRUE(session->waitUntilQuiet(300ms, patience));
  EXPECT_EQ(session->rowText(12).substr(0, copyReport.size()), copyReport) << session->screenText();
  EXPECT_EQ(session->rowText(13).substr(0, line.size()), line) << session->screenText();
  for (const int row : {1, 11, 14, 22}) EXPECT_EQ(session->rowText(row), std::string(80, ' ')) << row;
  for (const int column : {1, static_cast<int>(line.size())}) {
    EXPECT_EQ(session->cell(13, column).foreground, testing::ansiIndexOf(7));
    EXPECT_EQ(session->cell(13, column).background, testing::ansiIndexOf(1));
  }
  EXPECT_EQ(session->bells(), 0);
  EXPECT_EQ(drive.calls(), (std::vector<std::string>{"COPY FULL.SV STARTUP.SV"}));
  EXPECT_EQ(testing::readFile(drive.tools() / "STARTUP.SV"), "previous\n");
  EXPECT_EQ(drive.entries(), (std::vector<std::string>{"DAILY.SV", "FULL.SV", "STARTUP.SV"}));

  // A key: the menu again, no bell, no mark.
  session->send(" ");
  ASSERT_TRUE(session->waitForText(22, prompt, patience)) << session->screenText();
  EXPECT_EQ(session->cell(9, 14).character, U' ');
  EXPECT_EQ(session->bells(), 0);

  // The next choice runs whole: copy, tool, two bells, its mark.
  session->send("2");
  ASSERT_TRUE(session->waitUntil([](const testing::EmulatedTerminal& screen) { return screen.bells() >= 2; },
                                 patience))
      << session->screenText();
  ASSERT_TRUE(session->waitForText(22, prompt, patience)) << session->screenText();
  EXPECT_EQ(session->cell(11, 14).character, U'\u221A');
  EXPECT_EQ(session->cell(9, 14).character, U' ');
  EXPECT_EQ(drive.calls(), (std::vector<std::string>{"COPY FULL.SV STARTUP.SV", "COPY DAILY.SV STARTUP.SV",
                                                     "BACKUP"}));
  EXPECT_EQ(testing::readFile(drive.tools() / "STARTUP.SV"), "daily\n");

  session->send("5");
  EXPECT_EQ(session->waitForExit(patience), 0) << session->screenText();
#endif
}

// SIGTERM or SIGHUP at a stage of a job: the command that runs finishes,
// nothing further is started, and the menu ends with 128 + n, the terminal
// given back.
TEST(JobInTerminal, ATerminationDuringAJobEndsTheMenuAfterTheRunningCommand) {
  struct Case {
    const char* stage;
    const char* command;  // the one that sends the signal to the menu
    std::vector<std::string> started;
  };
  const Case cases[] = {
      {"during the setup copy", "COPY*", {"COPY FULL.SV STARTUP.SV"}},
      {"during the tool", "BACKUP", {"COPY FULL.SV STARTUP.SV", "BACKUP"}},
  };
  for (const Case& c : cases) {
    for (const int signal : {SIGTERM, SIGHUP}) {
      SCOPED_TRACE(std::string(c.stage) + ", signal " + std::to_string(signal));
      TempDirectory temp;
      fs::create_directories(temp.path() / "drive" / "SAVANTOR");
      const fs::path log = temp.path() / "calls.log";
      const fs::path interpreter = temp.path() / "cmd";
      // The signal, then a while for the menu to act on it too early, then
      // the record that the command finished.
      testing::writeExecutable(interpreter, "#!/bin/sh\n"
                                            "printf '%s\\n' \"$2\" >> '" +
                                                log.string() + "'\ncase \"$2\" in " + c.command + ") kill -" +
                                                std::to_string(signal) + " $PPID; sleep 0.3;; esac\n" +
                                                "printf 'ended %s\\n' \"$2\" >> '" + log.string() + "'\n");
      auto session = startMenu({{"SVMENU_DRIVE_C", (temp.path() / "drive").string()},
                                {"COMSPEC", interpreter.string()}});
      ASSERT_TRUE(session->waitForText(22, prompt, patience)) << session->screenText();
      session->send("1");
      EXPECT_EQ(session->waitForExit(patience), 128 + signal) << session->screenText();
      std::vector<std::string> expected;
      for (const std::string& command : c.started) {
        expected.push_back(command);
        expected.push_back("ended " + command);
      }
      EXPECT_EQ(testing::readLines(log), expected);
      ASSERT_TRUE(session->mode().has_value());
      EXPECT_TRUE(testing::sameMode(*session->mode(), session->modeBefore())) << testing::describeMode(*session->mode());
      EXPECT_TRUE(session->cursorVisible());
    }
  }
}

}  // namespace
}  // namespace svmenu
