// svmenu.exe as a user of the Windows console sees it, shown here through
// wine: the program runs under wine in a pseudo-terminal, wine's console turns
// the console's cells into terminal output, and a real terminal emulator
// shows what came. The screens are compared with the same pictures as on
// POSIX, cell by cell.
//
// The jobs run through wine's own cmd.exe in C:\SAVANTOR of the wine prefix
// (WINEPREFIX, set up by scripts/wine-session.sh), where each test puts the
// tool's files and takes them away again; the tests share that directory, so
// they run one at a time.
//
// What wine does not show as Windows would is named where a test leaves it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include "console/cp437.h"
#include "support/eventually.h"
#include "support/pty_session.h"
#include "support/screen_fixtures.h"
#include "support/screen_picture.h"
#include "support/wine_tool_fixture.h"

namespace svmenu::testing {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Wine starts a program in a second or two; a job through cmd.exe takes
// about as long again.
constexpr std::chrono::milliseconds wineTimeout{30'000};

// Row 22 as the prompt leaves it. The console cannot blink: the marker keeps
// its colour, white on blue, without the blink the POSIX terminal shows.
const std::string promptGlyphs =
    std::string(21, ' ') + " Please choose only from 1 to 5 " + " >" + std::string(25, ' ');
const std::string promptColours = std::string(21, 'b') + std::string(32, 'w') + "bb" + std::string(25, 'b');

Screen menuWithPrompt(std::string_view glyphs, std::string_view colours) {
  return screenFromPictures(withRow(glyphs, 22, promptGlyphs), withRow(colours, 22, promptColours), {22, 56});
}

// The cells that differ from the model, as differences() in
// emulated_terminal.h reports them, with one thing of wine's own: its console
// writes the console's default colours, light grey (7) on black (0), as the
// terminal's default colours (SGR 0), which the emulator reports as -1. A -1
// is taken as that colour and nothing else.
std::string wineDifferences(const PtySession& session, const Screen& model) {
  std::string report;
  session.inspect([&](const EmulatedTerminal& terminal) {
    for (int r = 1; r <= screenRows; ++r) {
      for (int c = 1; c <= screenColumns; ++c) {
        TerminalCell got = terminal.cell(r, c);
        if (got.foreground == -1) got.foreground = ansiIndexOf(7);
        if (got.background == -1) got.background = ansiIndexOf(0);
        const Cell& want = model.cell(r, c);
        char32_t wantChar = cp437ToUnicode(want.glyph);
        if (wantChar == U'\u00A0') wantChar = U' ';
        const char32_t gotChar = got.character == U'\u00A0' ? U' ' : got.character;
        const int wantFg = ansiIndexOf(foregroundOf(want.attribute));
        const int wantBg = ansiIndexOf(backgroundOf(want.attribute));
        if (gotChar != wantChar || got.foreground != wantFg || got.background != wantBg || got.blink) {
          report += "row " + std::to_string(r) + " col " + std::to_string(c) + ": shows U+" +
                    std::to_string(static_cast<unsigned>(gotChar)) + " fg " + std::to_string(got.foreground) +
                    " bg " + std::to_string(got.background) + (got.blink ? " blink" : "") + ", model U+" +
                    std::to_string(static_cast<unsigned>(wantChar)) + " fg " + std::to_string(wantFg) + " bg " +
                    std::to_string(wantBg) + "\n";
        }
      }
    }
  });
  return report;
}

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

void writeFile(const fs::path& path, std::string_view text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

// A BACKUP.BAT that notes its run, then waits (without reading the keyboard)
// until the test writes GO.TXT.
constexpr std::string_view waitingBackup =
    "@echo off\r\necho backup>>RUNS.TXT\r\n:wait\r\nif not exist GO.TXT goto wait\r\n";

class MenuUnderWine : public WineToolFixture {
protected:
  // The tool's directory with its setup files and a BACKUP.BAT and
  // RESTORE.BAT that note each run in RUNS.TXT.
  void installTool() {
    fs::create_directories(tool);
    for (const char* name : {"FULL", "DAILY", "INCR", "RESTORE"}) writeFile(tool / (std::string(name) + ".SV"), name);
    writeFile(tool / "BACKUP.BAT", "@echo off\r\necho backup>>RUNS.TXT\r\n");
    writeFile(tool / "RESTORE.BAT", "@echo off\r\necho restore>>RUNS.TXT\r\n");
  }

  void start() {
    session = std::make_unique<PtySession>(std::vector<std::string>{SVMENU_WINE, SVMENU_WINDOWS_EXE}, PtyOptions{});
  }

  void waitForPrompt() {
    ASSERT_TRUE(session->waitUntil(
        [&](const EmulatedTerminal& t) {
          return t.rowText(22).find("Please choose only from 1 to 5") != std::string::npos &&
                 t.rowText(9).find("FULL Backup") != std::string::npos;
        },
        wineTimeout))
        << session->screenText();
    ASSERT_TRUE(session->waitUntilQuiet(300ms, wineTimeout));
  }

  // Waits until RUNS.TXT holds `runs` lines and the menu is back.
  void waitForRuns(int runs) {
    const auto count = [&] {
      const std::string log = readFile(tool / "RUNS.TXT");
      return static_cast<int>(std::count(log.begin(), log.end(), '\n'));
    };
    ASSERT_TRUE(session->waitUntil([&](const EmulatedTerminal&) { return count() >= runs; }, wineTimeout))
        << session->screenText();
    waitForPrompt();
  }

  // The menu with job 1 started on the waiting BACKUP.BAT, once the tool has
  // noted its run.
  void startAWaitingJobOne() {
    installTool();
    writeFile(tool / "BACKUP.BAT", waitingBackup);
    start();
    waitForPrompt();
    session->send("1");
    ASSERT_TRUE(eventually([&] { return fs::exists(tool / "RUNS.TXT"); })) << session->screenText();
  }
};

TEST_F(MenuUnderWine, MainMenuWithItsPromptIsExactInEveryCell) {
  installTool();
  start();
  waitForPrompt();
  EXPECT_EQ(wineDifferences(*session, menuWithPrompt(unmarkedGlyphs, unmarkedColours)), "") << session->screenText();
  EXPECT_FALSE(session->cursorVisible());
  // Where the hidden cursor rests (row 22, column 56 on POSIX) cannot be
  // shown under wine: its console sends the position of a hidden cursor to
  // the terminal only when the cursor is shown again. The closing screen's
  // test checks the position the program leaves.
}

TEST_F(MenuUnderWine, JobsOneAndThreeRunThroughCmdAndMarkTheirEntries) {
  installTool();
  start();
  waitForPrompt();
  session->send("1");
  waitForRuns(1);
  EXPECT_EQ(readFile(tool / "STARTUP.SV"), "FULL");
  session->send("3");
  waitForRuns(2);
  EXPECT_EQ(readFile(tool / "STARTUP.SV"), "INCR");
  EXPECT_EQ(readFile(tool / "RUNS.TXT"), "backup\r\nbackup\r\n");
  // The two bells after each job cannot be shown under wine: its console
  // sounds character 7 itself and sends nothing to the terminal.
  EXPECT_EQ(wineDifferences(*session, menuWithPrompt(markedGlyphs, markedColours)), "") << session->screenText();
}

TEST_F(MenuUnderWine, FunctionKeysAltWithADigitAndArrowsStartNothing) {
  installTool();
  start();
  waitForPrompt();
  // F5, Alt+1, Alt+5, the four arrows, then Esc; each an extended key (or
  // Esc), none of them a choice.
  for (const char* key : {"\x1b[15~", "\x1b" "1", "\x1b" "5", "\x1b[A", "\x1b[B", "\x1b[C", "\x1b[D"}) {
    session->send(key);
    ASSERT_TRUE(session->waitUntilQuiet(300ms, wineTimeout));
  }
  EXPECT_FALSE(fs::exists(tool / "RUNS.TXT"));
  EXPECT_FALSE(fs::exists(tool / "STARTUP.SV"));
  EXPECT_EQ(wineDifferences(*session, menuWithPrompt(unmarkedGlyphs, unmarkedColours)), "") << session->screenText();
  session->send("5");
  ASSERT_EQ(session->waitForExit(wineTimeout), 0) << session->screenText();
  EXPECT_FALSE(fs::exists(tool / "RUNS.TXT"));
}

TEST_F(MenuUnderWine, ClosingScreenStaysInViewAndTheExitStatusIsZero) {
  installTool();
  start();
  waitForPrompt();
  session->send("5");
  ASSERT_EQ(session->waitForExit(wineTimeout), 0) << session->screenText();
  EXPECT_EQ(wineDifferences(*session, screenFromPictures(closingGlyphs, uniformColours('b'), {23, 1})), "")
      << session->screenText();
  EXPECT_EQ(session->cursor(), (Position{23, 1}));
  EXPECT_TRUE(session->cursorVisible());
}

TEST_F(MenuUnderWine, ASmallWindowShowsTheNoticeInsteadOfThePicture) {
  installTool();
  PtyOptions options;
  options.rows = 20;
  options.columns = 60;
  session = std::make_unique<PtySession>(std::vector<std::string>{SVMENU_WINE, SVMENU_WINDOWS_EXE}, options);
  ASSERT_TRUE(session->waitForText(1, "Please enlarge the terminal to 80 x 25 (it is 60 x 20).", wineTimeout))
      << session->screenText();
  ASSERT_TRUE(session->waitUntilQuiet(300ms, wineTimeout));
  for (int row = 2; row <= 20; ++row) EXPECT_EQ(session->rowText(row), std::string(60, ' ')) << row;
  // No key acts under the notice: 1 to 5 start no job and do not end the
  // menu, which keeps the notice up. (Had one been taken, the screen would
  // have been cleared at once.)
  for (const char* key : {"1", "2", "3", "4", "5"}) session->send(key);
  ASSERT_TRUE(session->waitUntilQuiet(2000ms, wineTimeout));
  EXPECT_TRUE(session->running());
  EXPECT_FALSE(fs::exists(tool / "RUNS.TXT"));
  EXPECT_EQ(session->rowText(1).find("Please enlarge the terminal to 80 x 25"), 0u) << session->screenText();
  // The menu's return once the window is large enough cannot be shown under
  // wine: wine 8's console keeps the size the terminal had at the start
  // (a resize and SIGWINCH change neither its buffer nor its window, and no
  // size event comes). The session's end ends the menu.
}

TEST_F(MenuUnderWine, ASetupCopyThatFailsKeepsItsReportAndNeverStartsTheTool) {
  installTool();
  fs::remove(tool / "FULL.SV");
  start();
  waitForPrompt();
  session->send("1");
  // cmd's COPY of a missing file says so and ends with status 1; the line
  // under its report says the tool was not started.
  ASSERT_TRUE(session->waitUntil(
      anyRowShows("The tool was not started: its setup file could not be put in place."), wineTimeout))
      << session->screenText();
  ASSERT_TRUE(session->waitUntilQuiet(300ms, wineTimeout));
  EXPECT_FALSE(fs::exists(tool / "RUNS.TXT"));
  EXPECT_FALSE(fs::exists(tool / "STARTUP.SV"));
  // The copy's own report stays above the line.
  int lineRow = 0, reportRows = 0;
  session->inspect([&](const EmulatedTerminal& t) {
    for (int row = 1; row <= screenRows; ++row) {
      const std::string text = t.rowText(row);
      if (text.find("The tool was not started") != std::string::npos) lineRow = row;
      else if (lineRow == 0 && text.find_first_not_of(' ') != std::string::npos) ++reportRows;
    }
  });
  EXPECT_GE(lineRow, 12) << session->screenText();
  EXPECT_GE(reportRows, 1) << session->screenText();
  // The next key returns to the menu, with no mark.
  session->send("x");
  waitForPrompt();
  EXPECT_EQ(wineDifferences(*session, menuWithPrompt(unmarkedGlyphs, unmarkedColours)), "") << session->screenText();
  session->send("5");
  EXPECT_EQ(session->waitForExit(wineTimeout), 0);
  EXPECT_FALSE(fs::exists(tool / "RUNS.TXT"));
}

// A tool that fails keeps its messages in view with its status under them
// until a key; the menu then comes back with the mark.
TEST_F(MenuUnderWine, AFailedToolsMessagesStayInViewWithItsStatus) {
  installTool();
  writeFile(tool / "BACKUP.BAT",
            "@echo off\r\necho backup>>RUNS.TXT\r\necho cannot open the archive drive A: - Drive not ready\r\n"
            "exit 4\r\n");
  start();
  waitForPrompt();
  session->send("1");
  ASSERT_TRUE(session->waitUntil(anyRowShows("The tool ended with status 4."), wineTimeout))
      << session->screenText();
  ASSERT_TRUE(session->waitUntilQuiet(500ms, wineTimeout));
  int messageRow = 0, lineRow = 0;
  session->inspect([&](const EmulatedTerminal& t) {
    for (int row = 1; row <= screenRows; ++row) {
      if (t.rowText(row).find("cannot open the archive drive A: - Drive not ready") != std::string::npos) messageRow = row;
      if (t.rowText(row).rfind("The tool ended with status 4.", 0) == 0) lineRow = row;
    }
  });
  EXPECT_GT(messageRow, 0) << session->screenText();
  EXPECT_GT(lineRow, messageRow) << session->screenText();
  if (lineRow > 0) {
    // White on blue; wine writes the console's default white as the
    // terminal's default colour (-1), see wineDifferences.
    EXPECT_EQ(session->cell(lineRow, 1).background, ansiIndexOf(1));
    const int foreground = session->cell(lineRow, 1).foreground;
    EXPECT_TRUE(foreground == ansiIndexOf(7) || foreground == -1) << foreground;
  }
  session->send("x");
  waitForPrompt();
  EXPECT_EQ(session->cell(9, 14).character, U'\u221A') << session->screenText();
  session->send("5");
  EXPECT_EQ(session->waitForExit(wineTimeout), 0);
}

// Keys typed while the tool runs and left unread by it ("4" and a pasted
// line) are thrown away when it ends: no restore runs.
TEST_F(MenuUnderWine, KeysLeftOverFromAJobStartNothing) {
  ASSERT_NO_FATAL_FAILURE(startAWaitingJobOne());
  session->send("4");
  session->send("notes: step 4 done\r");
  ASSERT_TRUE(session->waitUntilQuiet(500ms, wineTimeout));
  writeFile(tool / "GO.TXT", "");
  waitForPrompt();
  ASSERT_TRUE(session->waitUntilQuiet(1000ms, wineTimeout));
  EXPECT_TRUE(session->running());
  EXPECT_EQ(readFile(tool / "RUNS.TXT"), "backup\r\n");
  EXPECT_EQ(readFile(tool / "STARTUP.SV"), "FULL");
  EXPECT_EQ(session->cell(15, 14).character, U' ') << session->screenText();
  session->send("5");
  EXPECT_EQ(session->waitForExit(wineTimeout), 0);
  EXPECT_EQ(readFile(tool / "RUNS.TXT"), "backup\r\n");
}

// Two svmenu.exe in one wine session: while the first one's tool runs, the
// second one's job is refused from row 12 and copies and runs nothing; once
// the first has ended, the second's job runs.
TEST_F(MenuUnderWine, TwoMenusOnOneToolDirectoryRunOneJobAtATime) {
  constexpr std::string_view refused = "Another job is running in C:\\SAVANTOR; this one was not started.";
  installTool();
  writeFile(tool / "BACKUP.BAT", waitingBackup);
  start();
  waitForPrompt();
  auto second = std::make_unique<PtySession>(std::vector<std::string>{SVMENU_WINE, SVMENU_WINDOWS_EXE}, PtyOptions{});
  ASSERT_TRUE(second->waitUntil(
      [](const EmulatedTerminal& t) { return t.rowText(22).find("Please choose only from 1 to 5") != std::string::npos; },
      wineTimeout))
      << second->screenText();
  session->send("1");
  ASSERT_TRUE(eventually([&] { return fs::exists(tool / "RUNS.TXT"); })) << session->screenText();

  second->send("4");
  ASSERT_TRUE(second->waitForText(12, refused, wineTimeout)) << second->screenText();
  EXPECT_EQ(second->rowText(12).substr(0, refused.size()), refused);
  EXPECT_EQ(readFile(tool / "STARTUP.SV"), "FULL");
  EXPECT_EQ(readFile(tool / "RUNS.TXT"), "backup\r\n");
  second->send("x");
  ASSERT_TRUE(second->waitUntil(
      [](const EmulatedTerminal& t) { return t.rowText(22).find("Please choose only from 1 to 5") != std::string::npos; },
      wineTimeout))
      << second->screenText();
  EXPECT_EQ(second->cell(15, 14).character, U' ') << second->screenText();

  writeFile(tool / "GO.TXT", "");
  waitForRuns(1);
  second->send("4");
  ASSERT_TRUE(eventually([&] { return readFile(tool / "RUNS.TXT").find("restore") != std::string::npos; }))
      << second->screenText();
  ASSERT_TRUE(second->waitUntil([](const EmulatedTerminal& t) { return t.cell(15, 14).character == U'\u221A'; },
                                wineTimeout))
      << second->screenText();
  EXPECT_EQ(readFile(tool / "STARTUP.SV"), "RESTORE");
  for (PtySession* menu : {session.get(), second.get()}) {
    menu->send("5");
    EXPECT_EQ(menu->waitForExit(wineTimeout), 0) << menu->screenText();
  }
}

// svmenu.exe --job 1: the job without the menu, through wine's cmd.exe, no
// screen drawn; its status is the tool's.
TEST_F(MenuUnderWine, AJobWithoutTheMenuRunsItsCopyAndToolAndEndsWithTheToolsStatus) {
  installTool();
  session = std::make_unique<PtySession>(std::vector<std::string>{SVMENU_WINE, SVMENU_WINDOWS_EXE, "--job", "1"},
                                         PtyOptions{});
  EXPECT_EQ(session->waitForExit(wineTimeout), 0) << session->screenText();
  EXPECT_EQ(readFile(tool / "STARTUP.SV"), "FULL");
  EXPECT_EQ(readFile(tool / "RUNS.TXT"), "backup\r\n");
  EXPECT_EQ(session->screenText().find("Please choose only from 1 to 5"), std::string::npos) << session->screenText();

  writeFile(tool / "RESTORE.BAT", "@echo off\r\necho restore>>RUNS.TXT\r\nexit 4\r\n");
  session = std::make_unique<PtySession>(std::vector<std::string>{SVMENU_WINE, SVMENU_WINDOWS_EXE, "--job=Restore"},
                                         PtyOptions{});
  EXPECT_EQ(session->waitForExit(wineTimeout), 4) << session->screenText();
  EXPECT_EQ(readFile(tool / "STARTUP.SV"), "RESTORE");
  EXPECT_EQ(readFile(tool / "RUNS.TXT"), "backup\r\nrestore\r\n");

  // Words that ask for no job run nothing.
  session = std::make_unique<PtySession>(std::vector<std::string>{SVMENU_WINE, SVMENU_WINDOWS_EXE, "--job", "weekly"},
                                         PtyOptions{});
  EXPECT_EQ(session->waitForExit(wineTimeout), 2) << session->screenText();
  EXPECT_NE(session->screenText().find("svmenu: unknown job 'weekly'"), std::string::npos) << session->screenText();
  EXPECT_EQ(readFile(tool / "RUNS.TXT"), "backup\r\nrestore\r\n");
}

// While a running svmenu.exe's tool holds the mutex, svmenu.exe --job ends
// with 75 and copies and runs nothing; with --wait it runs once the menu's
// tool has ended.
TEST_F(MenuUnderWine, AJobWithoutTheMenuRespectsTheMutexOfARunningMenu) {
  ASSERT_NO_FATAL_FAILURE(startAWaitingJobOne());

  auto job = std::make_unique<PtySession>(std::vector<std::string>{SVMENU_WINE, SVMENU_WINDOWS_EXE, "--job", "4"},
                                          PtyOptions{});
  EXPECT_EQ(job->waitForExit(wineTimeout), 75) << job->screenText();
  EXPECT_NE(job->screenText().find("Another job is running in C:\\SAVANTOR; this one was not started."),
            std::string::npos)
      << job->screenText();
  EXPECT_EQ(readFile(tool / "STARTUP.SV"), "FULL");
  EXPECT_EQ(readFile(tool / "RUNS.TXT"), "backup\r\n");

  job = std::make_unique<PtySession>(
      std::vector<std::string>{SVMENU_WINE, SVMENU_WINDOWS_EXE, "--job", "restore", "--wait"}, PtyOptions{});
  ASSERT_TRUE(job->waitUntil(anyRowShows("waiting for it to end."), wineTimeout)) << job->screenText();
  EXPECT_EQ(readFile(tool / "RUNS.TXT"), "backup\r\n");
  writeFile(tool / "GO.TXT", "");
  EXPECT_EQ(job->waitForExit(wineTimeout), 0) << job->screenText();
  EXPECT_EQ(readFile(tool / "RUNS.TXT"), "backup\r\nrestore\r\n");
  EXPECT_EQ(readFile(tool / "STARTUP.SV"), "RESTORE");
  waitForPrompt();
  session->send("5");
  EXPECT_EQ(session->waitForExit(wineTimeout), 0) << session->screenText();
}

TEST_F(MenuUnderWine, AMissingToolDirectoryEndsWithTheFatalReportAndStatusOne) {
  // No C:\SAVANTOR.
  start();
  waitForPrompt();
  session->send("2");
  ASSERT_TRUE(session->waitUntil(anyRowShows("Hit any key to return to system"), wineTimeout))
      << session->screenText();
  const std::string screen = session->screenText();
  EXPECT_NE(screen.find("Path not found in module SVMENU   at address 0C04:0001"), std::string::npos) << screen;
  ASSERT_TRUE(session->waitUntilQuiet(800ms, wineTimeout));  // past the report's pause
  session->send("x");
  EXPECT_EQ(session->waitForExit(wineTimeout), 1) << session->screenText();
}

}  // namespace
}  // namespace svmenu::testing
