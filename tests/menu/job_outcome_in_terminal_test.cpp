// A job's outcome as the operator meets it, end to end in a pseudo-terminal:
// Ctrl+C and Ctrl+\ during a job, a tool that fails, two menus on one tool
// directory, and what a tool leaves unread.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "console/screen.h"
#include "support/emulated_terminal.h"
#include "support/eventually.h"
#include "support/drive_with_setups.h"
#include "support/host_fixture.h"
#include "support/pty_session.h"

namespace svmenu {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::anyRowShows;
using testing::EmulatedTerminal;
using testing::eventually;
using testing::PtyOptions;
using testing::PtySession;

constexpr std::string_view prompt = " Please choose only from 1 to 5 ";
constexpr std::chrono::milliseconds patience{60'000};
constexpr char32_t checkMark = U'\u221A';

// The row of entry n's mark on the menu, and its column.
int markRow(int entry) { return 9 + 2 * (entry - 1); }
constexpr int markColumn = 14;

// Which row shows `text` (from its start when `fromColumnOne`), 0 for none.
int rowShowing(const PtySession& session, std::string_view text, bool fromColumnOne = false) {
  for (int row = 1; row <= screenRows; ++row) {
    const std::string shown = session.rowText(row);
    const auto at = shown.find(text);
    if (at != std::string::npos && (!fromColumnOne || at == 0)) return row;
  }
  return 0;
}

PtySession::Condition bellsAtLeast(int count) {
  return [count](const EmulatedTerminal& screen) { return screen.bells() >= count; };
}

// A drive C with the tool directory and the real svcmd as the interpreter
// (no COMSPEC: the one beside svmenu). The tool's BACKUP and RESTORE are
// scripts of the test's own, which note each start in CALLS.
class ToolDrive : public testing::DriveWithSetups {
public:
  ToolDrive() {
    tool("BACKUP", "");
    tool("RESTORE", "");
  }

  fs::path calls() const { return tools() / "CALLS"; }
  std::vector<std::string> started() const { return testing::readLines(calls()); }
  std::optional<std::string> startup() const { return testing::readFile(tools() / "STARTUP.SV"); }
  // A file the test creates to let a waiting tool go on.
  fs::path release() const { return beside("release"); }
  std::string waitForRelease() const {
    return "while [ ! -e '" + release().string() + "' ]; do sleep 0.01; done\n";
  }

  // The tool command `name`: notes its start, then runs `body` (sh).
  void tool(const std::string& name, const std::string& body) const {
    testing::writeExecutable(tools() / name, "#!/bin/sh\necho '" + name + "' >> '" + calls().string() + "'\n" +
                                                 body + "\n");
  }

  std::unique_ptr<PtySession> startMenu() const {
    PtyOptions options;
    options.environment = {{"SVMENU_DRIVE_C", drive().string()}, {"COMSPEC", std::nullopt}};
    auto session = PtySession::start({SVMENU_BINARY}, std::move(options));
    EXPECT_TRUE(session->waitForText(22, prompt, patience)) << session->screenText();
    return session;
  }
};

// After a job whose tool failed: the status line is in view until a key; the
// key brings the menu back with the entry's mark, and 5 ends with status 0.
void dismissAndEnd(PtySession& session, int entry) {
  session.send("x");
  ASSERT_TRUE(session.waitForText(22, prompt, patience)) << session.screenText();
  EXPECT_EQ(session.cell(markRow(entry), markColumn).character, checkMark) << session.screenText();
  session.send("5");
  EXPECT_EQ(session.waitForExit(patience), 0) << session.screenText();
}

#ifdef SVCMD_BINARY

// Ctrl+C and Ctrl+\ typed while the tool runs are the tool's: they end it,
// and never the menu. A SIGINT sent to the menu alone while its tool runs is
// thrown away, and the tool goes on to its end.
TEST(JobOutcomeInTerminal, CtrlCAndCtrlBackslashDuringTheToolAreTheTools) {
  struct Case {
    const char* name;
    const char* typed;    // at the terminal, once the tool runs; "" for none
    bool killMenu;        // kill -INT the menu from the tool
    const char* line;     // the status line, "" when the tool ended with 0
  };
  const Case cases[] = {
      {"Ctrl+C", "\x03", false, "The tool ended with status 130."},
      {"Ctrl+\\", "\x1c", false, "The tool ended with status 131."},
      {"kill -INT to the menu", "", true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ToolDrive drive;
    // The tool waits for Ctrl+C (ulimit -c 0: no core for Ctrl+\), or sends
    // SIGINT to the menu: svcmd becomes the tool, so the menu is its parent.
    drive.tool("BACKUP", c.killMenu ? "kill -INT $PPID; sleep 0.3; echo tool-finished >> '" +
                                          drive.calls().string() + "'"
                                    : std::string("ulimit -c 0; exec sleep 30"));
    auto session = drive.startMenu();
    session->send("1");
    ASSERT_TRUE(eventually([&] { return drive.started().size() == 1; })) << session->screenText();
    if (*c.typed != '\0') {
      std::this_thread::sleep_for(100ms);  // the tool's sleep has started
      session->send(c.typed);
    }
    ASSERT_TRUE(session->waitUntil(bellsAtLeast(2), patience)) << session->screenText();
    EXPECT_TRUE(session->running());
    if (*c.line != '\0') {
      ASSERT_TRUE(session->waitUntil(anyRowShows(c.line), patience)) << session->screenText();
      dismissAndEnd(*session, 1);
    } else {
      ASSERT_TRUE(session->waitForText(22, prompt, patience)) << session->screenText();
      EXPECT_EQ(drive.started(), (std::vector<std::string>{"BACKUP", "tool-finished"}));
      EXPECT_EQ(session->cell(markRow(1), markColumn).character, checkMark) << session->screenText();
      session->send("5");
      EXPECT_EQ(session->waitForExit(patience), 0) << session->screenText();
    }
    EXPECT_EQ(session->bells(), 2);
  }
}

// Ctrl+C during the setup copy ends the copy, not the menu: its interpreter's
// status decides what follows. Here it is killed, so the tool is not started,
// and the line says that the job was stopped.
TEST(JobOutcomeInTerminal, CtrlCDuringTheSetupCopyLeavesTheMenuInCharge) {
  ToolDrive drive;
  const fs::path interpreter = drive.tools().parent_path().parent_path() / "slowcopy";
  testing::writeExecutable(interpreter, "#!/bin/sh\necho \"$2\" >> '" + drive.calls().string() +
                                            "'\ncase \"$2\" in COPY*) exec sleep 30;; esac\nexec '" SVCMD_BINARY
                                            "' \"$@\"\n");
  PtyOptions options;
  options.environment = {{"SVMENU_DRIVE_C", drive.drive().string()}, {"COMSPEC", interpreter.string()}};
  auto session = PtySession::start({SVMENU_BINARY}, std::move(options));
  ASSERT_TRUE(session->waitForText(22, prompt, patience)) << session->screenText();
  session->send("3");
  ASSERT_TRUE(eventually([&] { return drive.started().size() == 1; })) << session->screenText();
  std::this_thread::sleep_for(100ms);
  session->send("\x03");
  ASSERT_TRUE(session->waitUntil(anyRowShows("The job was stopped before the tool started."), patience))
      << session->screenText();
  EXPECT_TRUE(session->running());
  session->send("x");
  ASSERT_TRUE(session->waitForText(22, prompt, patience)) << session->screenText();
  EXPECT_EQ(session->cell(markRow(3), markColumn).character, U' ');
  EXPECT_EQ(drive.started(), (std::vector<std::string>{"COPY INCR.SV STARTUP.SV"}));
  session->send("5");
  EXPECT_EQ(session->waitForExit(patience), 0) << session->screenText();
  EXPECT_EQ(session->bells(), 0);
}

// The children of a process, from /proc.
std::vector<pid_t> childrenOf(pid_t parent) {
  std::vector<pid_t> children;
  const auto text = testing::readFile("/proc/" + std::to_string(parent) + "/task/" + std::to_string(parent) +
                                      "/children");
  std::istringstream words(text.value_or(""));
  for (pid_t child = 0; words >> child;) children.push_back(child);
  return children;
}

// Whether `process` has a file under `directory` open.
bool hasFileOpenIn(pid_t process, const fs::path& directory) {
  std::error_code error;
  for (const auto& entry : fs::directory_iterator("/proc/" + std::to_string(process) + "/fd", error)) {
    const fs::path target = fs::read_symlink(entry.path(), error);
    if (!error && target.string().starts_with(directory.string() + "/")) return true;
  }
  return false;
}

// Ctrl+C while the real interpreter copies a large setup file: the copy
// stands whole (the old STARTUP.SV or the new one, never a part), no tool
// runs, and the line says that the job was stopped, not that the setup file
// could not be put in place.
TEST(JobOutcomeInTerminal, CtrlCDuringALongSetupCopyStopsTheJobWithTheSetupWhole) {
  ToolDrive drive;
  const std::string oldSetup = "MODE=INCREMENTAL\nthe old setup\n";
  testing::writeFile(drive.tools() / "STARTUP.SV", oldSetup);
  std::string newSetup = "MODE=FULL\n";
  newSetup += std::string(std::size_t{32} << 20, 'x');
  testing::writeFile(drive.tools() / "FULL.SV", newSetup);
  auto session = drive.startMenu();
  session->send("1");
  // Once the interpreter has a file of the tool directory open, it is copying.
  ASSERT_TRUE(eventually(
      [&] {
        for (const pid_t child : childrenOf(session->pid()))
          if (hasFileOpenIn(child, drive.tools())) return true;
        return false;
      },
      patience))
      << session->screenText();
  session->send("\x03");
  ASSERT_TRUE(session->waitUntil(anyRowShows("The job was stopped before the tool started."), patience))
      << session->screenText();
  EXPECT_TRUE(drive.started().empty()) << "a tool ran";
  const auto startup = drive.startup();
  ASSERT_TRUE(startup.has_value());
  EXPECT_TRUE(*startup == oldSetup || *startup == newSetup) << "STARTUP.SV holds " << startup->size() << " bytes";
  session->send("x");
  ASSERT_TRUE(session->waitForText(22, prompt, patience)) << session->screenText();
  EXPECT_EQ(session->cell(markRow(1), markColumn).character, U' ');
  session->send("5");
  EXPECT_EQ(session->waitForExit(patience), 0) << session->screenText();
}

// How the tool ends decides what the operator sees: 0 clears at once and
// the menu comes back; anything else leaves the tool's messages in view with
// the status line under them, two bells at once, and a key brings the menu
// back with the mark.
TEST(JobOutcomeInTerminal, AFailedToolsMessagesStayInViewUntilAKey) {
  constexpr std::string_view message = "cannot open the archive drive A: - Drive not ready";
  const struct {
    const char* ending;
    const char* line;  // "" for the tool that ended with 0
  } cases[] = {
      {"exit 0", ""},
      {"exit 1", "The tool ended with status 1."},
      {"exit 4", "The tool ended with status 4."},
      {"kill -TERM $$", "The tool ended with status 143."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ending);
    ToolDrive drive;
    drive.tool("RESTORE", "echo 'SAVANTOR RESTORE'; echo '" + std::string(message) + "'; " + c.ending);
    auto session = drive.startMenu();
    session->send("4");
    if (*c.line == '\0') {
      ASSERT_TRUE(session->waitUntil(bellsAtLeast(2), patience)) << session->screenText();
      ASSERT_TRUE(session->waitForText(22, prompt, patience)) << session->screenText();
      EXPECT_EQ(rowShowing(*session, message), 0) << session->screenText();
      EXPECT_EQ(session->cell(markRow(4), markColumn).character, checkMark);
      session->send("5");
      EXPECT_EQ(session->waitForExit(patience), 0) << session->screenText();
      continue;
    }
    const std::string line = c.line;
    ASSERT_TRUE(session->waitUntil(anyRowShows(line), patience)) << session->screenText();
    ASSERT_TRUE(session->waitUntil(bellsAtLeast(2), patience)) << session->screenText();
    // Nothing more comes until a key.
    ASSERT_TRUE(session->waitUntilQuiet(300ms, patience));
    // The tool wrote from the top of the screen cleared after the copy; its
    // last line on row 2, the status line under it from column 1, in white on
    // blue, and nothing else.
    EXPECT_EQ(rowShowing(*session, "SAVANTOR RESTORE", true), 1) << session->screenText();
    EXPECT_EQ(rowShowing(*session, message, true), 2) << session->screenText();
    EXPECT_EQ(rowShowing(*session, line, true), 3) << session->screenText();
    for (int column = 1; column <= static_cast<int>(line.size()); ++column) {
      EXPECT_EQ(session->cell(3, column).foreground, testing::ansiIndexOf(7)) << column;
      EXPECT_EQ(session->cell(3, column).background, testing::ansiIndexOf(1)) << column;
    }
    for (int row = 4; row <= screenRows; ++row) EXPECT_EQ(session->rowText(row), std::string(80, ' ')) << row;
    EXPECT_EQ(session->bells(), 2);
    EXPECT_EQ(drive.started(), (std::vector<std::string>{"RESTORE"}));
    dismissAndEnd(*session, 4);
    EXPECT_EQ(session->bells(), 2);
  }
}

// A RESTORE that is there but may not be run: the interpreter says that
// access is denied, and the menu shows its status as for any tool that
// failed; a key brings the menu back with the mark.
TEST(JobOutcomeInTerminal, AToolThatMayNotRunIsAccessDenied) {
  ToolDrive drive;
  fs::permissions(drive.tools() / "RESTORE", fs::perms::owner_read | fs::perms::owner_write |
                                                 fs::perms::group_read | fs::perms::others_read);
  auto session = drive.startMenu();
  session->send("4");
  ASSERT_TRUE(session->waitUntil(anyRowShows("The tool ended with status 126."), patience)) << session->screenText();
  ASSERT_TRUE(session->waitUntil(bellsAtLeast(2), patience)) << session->screenText();
  EXPECT_EQ(rowShowing(*session, "Access denied - RESTORE", true), 1) << session->screenText();
  EXPECT_EQ(rowShowing(*session, "The tool ended with status 126.", true), 2) << session->screenText();
  EXPECT_EQ(drive.started(), std::vector<std::string>{});
  dismissAndEnd(*session, 4);
}

// What a tool leaves unread is thrown away when it ends: a "4" and a pasted
// line typed while a tool runs that reads nothing start no restore, and only
// the job's own mark shows. A key typed while a failing tool runs does not
// dismiss its status line.
TEST(JobOutcomeInTerminal, KeysLeftOverFromAJobStartNothing) {
  for (const bool fails : {false, true}) {
    SCOPED_TRACE(fails ? "a tool that fails" : "a tool that ends with 0");
    ToolDrive drive;
    drive.tool("BACKUP", drive.waitForRelease() + (fails ? "exit 2" : "exit 0"));
    auto session = drive.startMenu();
    session->send("1");
    ASSERT_TRUE(eventually([&] { return drive.started().size() == 1; })) << session->screenText();
    session->send(fails ? "x4" : "4");
    session->send("notes: step 4 done\r");
    testing::writeFile(drive.release(), "");
    if (fails) {
      ASSERT_TRUE(session->waitUntil(anyRowShows("The tool ended with status 2."), patience)) << session->screenText();
      ASSERT_TRUE(session->waitUntilQuiet(500ms, patience));
      EXPECT_NE(rowShowing(*session, "The tool ended with status 2."), 0) << session->screenText();
      session->send("x");
    }
    ASSERT_TRUE(session->waitForText(22, prompt, patience)) << session->screenText();
    ASSERT_TRUE(session->waitUntilQuiet(500ms, patience));
    EXPECT_TRUE(session->running());
    EXPECT_EQ(drive.started(), (std::vector<std::string>{"BACKUP"}));
    EXPECT_EQ(drive.startup(), "MODE=FULL\n");
    for (int entry = 1; entry <= 5; ++entry) {
      EXPECT_EQ(session->cell(markRow(entry), markColumn).character, entry == 1 ? checkMark : U' ') << entry;
    }
    session->send("5");
    EXPECT_EQ(session->waitForExit(patience), 0) << session->screenText();
  }
}

// Two menus on one drive C: while the first one's tool runs, the second
// one's job is refused from row 12 and copies and runs nothing; a key brings
// its menu back with no mark and no bells. Once the first tool has ended,
// the second menu's job runs.
TEST(JobOutcomeInTerminal, TwoMenusOnOneToolDirectoryRunOneJobAtATime) {
  constexpr std::string_view refused = "Another job is running in C:\\SAVANTOR; this one was not started.";
  ToolDrive drive;
  drive.tool("BACKUP", drive.waitForRelease());
  auto first = drive.startMenu();
  auto second = drive.startMenu();
  first->send("1");
  ASSERT_TRUE(eventually([&] { return drive.started().size() == 1; })) << first->screenText();

  second->send("4");
  ASSERT_TRUE(second->waitForText(12, refused, patience)) << second->screenText();
  ASSERT_TRUE(second->waitUntilQuiet(300ms, patience));
  EXPECT_EQ(second->rowText(12).substr(0, refused.size()), refused);
  for (const int column : {1, static_cast<int>(refused.size())}) {
    EXPECT_EQ(second->cell(12, column).foreground, testing::ansiIndexOf(7));
    EXPECT_EQ(second->cell(12, column).background, testing::ansiIndexOf(1));
  }
  for (const int row : {1, 11, 13, 22}) EXPECT_EQ(second->rowText(row), std::string(80, ' ')) << row;
  EXPECT_EQ(second->bells(), 0);
  EXPECT_EQ(drive.started(), (std::vector<std::string>{"BACKUP"}));
  EXPECT_EQ(drive.startup(), "MODE=FULL\n");  // the first menu's setup

  second->send("x");
  ASSERT_TRUE(second->waitForText(22, prompt, patience)) << second->screenText();
  EXPECT_EQ(second->cell(markRow(4), markColumn).character, U' ');
  EXPECT_EQ(second->bells(), 0);

  testing::writeFile(drive.release(), "");
  ASSERT_TRUE(first->waitUntil(bellsAtLeast(2), patience)) << first->screenText();
  ASSERT_TRUE(first->waitForText(22, prompt, patience)) << first->screenText();

  second->send("4");
  ASSERT_TRUE(second->waitUntil(bellsAtLeast(2), patience)) << second->screenText();
  ASSERT_TRUE(second->waitForText(22, prompt, patience)) << second->screenText();
  EXPECT_EQ(second->cell(markRow(4), markColumn).character, checkMark);
  EXPECT_EQ(drive.started(), (std::vector<std::string>{"BACKUP", "RESTORE"}));
  EXPECT_EQ(drive.startup(), "MODE=RESTORE\n");

  for (auto* session : {first.get(), second.get()}) {
    session->send("5");
    EXPECT_EQ(session->waitForExit(patience), 0) << session->screenText();
  }
}

// A menu killed while its tool runs leaves no lock behind: the kernel drops
// it with the menu's descriptors, once the tool (which may go on) has ended.
TEST(JobOutcomeInTerminal, AKilledMenusLockGoesWithIt) {
  ToolDrive drive;
  drive.tool("BACKUP", drive.waitForRelease());
  auto first = drive.startMenu();
  first->send("1");
  ASSERT_TRUE(eventually([&] { return drive.started().size() == 1; })) << first->screenText();
  first->signal(SIGKILL);
  EXPECT_EQ(first->waitForExit(patience), 128 + SIGKILL);
  testing::writeFile(drive.release(), "");

  auto second = drive.startMenu();
  second->send("2");
  ASSERT_TRUE(second->waitUntil(bellsAtLeast(2), patience)) << second->screenText();
  ASSERT_TRUE(second->waitForText(22, prompt, patience)) << second->screenText();
  EXPECT_EQ(second->cell(markRow(2), markColumn).character, checkMark);
  EXPECT_EQ(drive.startup(), "MODE=DAILY\n");
  second->send("5");
  EXPECT_EQ(second->waitForExit(patience), 0) << second->screenText();
}

#endif  // SVCMD_BINARY

}  // namespace
}  // namespace svmenu
