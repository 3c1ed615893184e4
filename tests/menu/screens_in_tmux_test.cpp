// The screens through tmux, a second terminal emulator beside libvterm and
// the one many operators reach a server through: svmenu runs in a tmux pane
// with the TERM users give it there, and every cell the pane shows is
// compared with the same pictures the other screen tests use.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "support/host_fixture.h"
#include "support/pane_capture.h"
#include "support/screen_fixtures.h"
#include "support/screen_picture.h"
#include "support/tmux_session.h"

namespace svmenu::testing {
namespace {

class ScreensInTmux : public ::testing::TestWithParam<const char*> {
protected:
  void SetUp() override {
    if (TmuxSession::tmuxProgram().empty()) GTEST_SKIP() << "tmux is not installed (make test installs it)";
    std::filesystem::create_directories(drive_ / "SAVANTOR");
    // Jobs run through an interpreter that does nothing, so a choice comes
    // back to the menu at once.
    session_ = std::make_unique<TmuxSession>(SVMENU_BINARY, GetParam(),
                                             std::vector<std::pair<std::string, std::string>>{
                                                 {"SVMENU_DRIVE_C", drive_.path().string()},
                                                 {"COMSPEC", "/bin/true"}});
  }

  // Waits until the pane shows the model in every cell.
  ::testing::AssertionResult shows(const Screen& model) {
    if (session_->waitUntil([&](const CapturedCells& cells) { return captureDifferences(cells, model).empty(); }))
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << captureDifferences(session_->capture(), model) << session_->screenText();
  }

  TempDirectory drive_;
  std::unique_ptr<TmuxSession> session_;
};

TEST_P(ScreensInTmux, MenuMarksAndClosingScreenAreExactInEveryCell) {
  EXPECT_TRUE(shows(menuAtThePrompt(unmarkedGlyphs, unmarkedColours)));
  EXPECT_EQ(session_->cursor(), menuPromptCursor);
  EXPECT_FALSE(session_->cursorVisible());

  session_->type("1");
  Screen firstMarked = menuAtThePrompt(unmarkedGlyphs, unmarkedColours);
  firstMarked.locate(9, 14);
  firstMarked.setColors(7, 4);
  firstMarked.write("\xFB");
  EXPECT_TRUE(shows(firstMarked));
  session_->type("3");
  EXPECT_TRUE(shows(menuAtThePrompt(markedGlyphs, markedColours)));
  EXPECT_EQ(session_->cursor(), menuPromptCursor);

  session_->type("5");
  EXPECT_EQ(session_->waitForExit(), 0);
  EXPECT_TRUE(shows(closingScreenShown()));
  EXPECT_EQ(session_->cursor(), (Position{23, 1}));
  EXPECT_TRUE(session_->cursorVisible());
}

// A TERM value as a test's name: xterm_256color.
std::string termTestName(const ::testing::TestParamInfo<const char*>& info) {
  std::string name = info.param;
  for (char& c : name)
    if (c == '-') c = '_';
  return name;
}

// xterm-256color is what many .tmux.conf files set; tmux-256color is tmux's own.
INSTANTIATE_TEST_SUITE_P(Terms, ScreensInTmux, ::testing::Values("xterm-256color", "tmux-256color"), termTestName);

// The lines under a job, as tmux shows them: a tool that failed keeps its
// message with the status line under it, and a job refused because another
// menu holds the tool directory says so from row 12; each over the blue
// screen, every cell in its colours.
class JobLinesInTmux : public ::testing::TestWithParam<const char*> {
protected:
  void SetUp() override {
    if (TmuxSession::tmuxProgram().empty()) GTEST_SKIP() << "tmux is not installed (.ci/run installs it)";
    std::filesystem::create_directories(drive_ / "SAVANTOR");
    writeExecutable(interpreter(), "#!/bin/sh\ncase \"$2\" in BACKUP) echo '" + std::string(message) +
                                       "'; exit 4;; esac\nexit 0\n");
  }

  std::unique_ptr<TmuxSession> startMenu() {
    return std::make_unique<TmuxSession>(SVMENU_BINARY, GetParam(),
                                         std::vector<std::pair<std::string, std::string>>{
                                             {"SVMENU_DRIVE_C", drive_.path().string()},
                                             {"COMSPEC", interpreter().string()}});
  }
  std::filesystem::path interpreter() const { return tools_ / "cmd"; }

  // The blue screen with these lines on it.
  static Screen blueWith(std::initializer_list<std::pair<int, std::string_view>> lines) {
    Screen screen;
    screen.setColors(7, 1);
    screen.clear();
    for (const auto& [row, text] : lines) {
      screen.locate(row, 1);
      screen.write(text);
    }
    return screen;
  }

  ::testing::AssertionResult shows(TmuxSession& session, const Screen& model) {
    if (session.waitUntil([&](const CapturedCells& cells) { return captureDifferences(cells, model).empty(); }))
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << captureDifferences(session.capture(), model) << session.screenText();
  }

  static constexpr std::string_view message = "cannot open the archive drive A: - Drive not ready";
  TempDirectory drive_;
  TempDirectory tools_;
};

TEST_P(JobLinesInTmux, AFailedToolAndARefusedJobAreExactInEveryCell) {
  auto session = startMenu();
  EXPECT_TRUE(shows(*session, menuAtThePrompt(unmarkedGlyphs, unmarkedColours)));
  session->type("1");
  EXPECT_TRUE(shows(*session, blueWith({{1, message}, {2, "The tool ended with status 4."}})));
  session->type("x");
  Screen marked = menuAtThePrompt(unmarkedGlyphs, unmarkedColours);
  marked.locate(9, 14);
  marked.setColors(7, 4);
  marked.write("\xFB");
  EXPECT_TRUE(shows(*session, marked));

  // Another menu's job holds the tool directory.
  const int held = ::open((drive_.path() / "SAVANTOR").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
  session->type("2");
  EXPECT_TRUE(shows(*session,
                    blueWith({{12, "Another job is running in C:\\SAVANTOR; this one was not started."}})));
  ::close(held);
  session->type("x");
  EXPECT_TRUE(shows(*session, marked));
  session->type("5");
  EXPECT_EQ(session->waitForExit(), 0);
}

INSTANTIATE_TEST_SUITE_P(Terms, JobLinesInTmux, ::testing::Values("xterm-256color", "tmux-256color"), termTestName);

// A pane one row and one column too small: 1 to 5 typed under the notice
// start nothing and end nothing; once the pane is 80 x 25 the menu is back in
// every cell, 1 runs job 1 and 5 ends through the closing screen.
TEST(NoticeInTmux, NoKeyActsUnderTheNoticeAndTheMenuComesBackWhole) {
  if (TmuxSession::tmuxProgram().empty()) GTEST_SKIP() << "tmux is not installed (make test installs it)";
  TempDirectory drive;
  TempDirectory tools;
  std::filesystem::create_directories(drive / "SAVANTOR");
  const std::filesystem::path calls = tools / "calls";
  writeExecutable(tools / "cmd", "#!/bin/sh\nprintf '%s\\n' \"$2\" >> '" + calls.string() + "'\n");
  TmuxSession session(SVMENU_BINARY, "tmux-256color",
                      {{"SVMENU_DRIVE_C", drive.path().string()}, {"COMSPEC", (tools / "cmd").string()}}, 24, 79);
  const auto showsText = [&](std::string_view text) {
    return session.waitUntil([&](const CapturedCells&) {
      return session.screenText().find(text) != std::string::npos;
    });
  };
  ASSERT_TRUE(showsText("Please enlarge the terminal to 80 x 25 (it is 79 x 24).")) << session.screenText();
  session.type("1");
  session.type("2");
  session.type("3");
  session.type("4");
  session.type("5");
  // Each key has been through the menu once the pane still shows the notice
  // a while later, with no job's call and no end.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_FALSE(readFile(calls).has_value());
  EXPECT_FALSE(session.waitForExit(std::chrono::milliseconds(0)).has_value());
  EXPECT_NE(session.screenText().find("Please enlarge the terminal"), std::string::npos) << session.screenText();

  session.resize(25, 80);
  const auto shows = [&](const Screen& model) {
    return session.waitUntil([&](const CapturedCells& cells) { return captureDifferences(cells, model).empty(); });
  };
  ASSERT_TRUE(shows(menuAtThePrompt(unmarkedGlyphs, unmarkedColours)))
      << captureDifferences(session.capture(), menuAtThePrompt(unmarkedGlyphs, unmarkedColours))
      << session.screenText();
  EXPECT_FALSE(readFile(calls).has_value());
  session.type("1");
  Screen marked = menuAtThePrompt(unmarkedGlyphs, unmarkedColours);
  marked.locate(9, 14);
  marked.setColors(7, 4);
  marked.write("\xFB");
  EXPECT_TRUE(shows(marked)) << captureDifferences(session.capture(), marked);
  EXPECT_EQ(readFile(calls), "COPY FULL.SV STARTUP.SV\nBACKUP\n");
  session.type("5");
  EXPECT_EQ(session.waitForExit(), 0);
  EXPECT_TRUE(shows(closingScreenShown())) << captureDifferences(session.capture(), closingScreenShown());
}

// The reading of capture-pane's output itself, on a line of each kind.
TEST(PaneCapture, ReadsCharactersAndColoursCellByCell) {
  const std::string capture =
      "\x1b[44m  \x1b[30m\x1b[47m\xe2\x95\x94x\x1b[39m\x1b[44m \x1b[5m\x1b[37m>\x1b[0m\x1b[39m\x1b[44m \n"
      "\x1b[38;5;12m\x1b[48;5;200mA\x1b[0mB\n";
  const CapturedCells cells = cellsFromCapture(capture, 3, 8);
  const auto is = [&](int row, int column, char32_t c, int fg, int bg, bool blink) {
    const TerminalCell& cell = cells[row - 1][column - 1];
    return cell.character == c && cell.foreground == fg && cell.background == bg && cell.blink == blink;
  };
  EXPECT_TRUE(is(1, 1, U' ', -1, 4, false));
  EXPECT_TRUE(is(1, 3, U'╔', 0, 7, false));
  EXPECT_TRUE(is(1, 4, U'x', 0, 7, false));
  EXPECT_TRUE(is(1, 5, U' ', -1, 4, false));
  EXPECT_TRUE(is(1, 6, U'>', 7, 4, true));
  EXPECT_TRUE(is(1, 7, U' ', -1, 4, false));
  EXPECT_TRUE(is(1, 8, U' ', -1, -1, false));  // left out by the capture
  EXPECT_TRUE(is(2, 1, U'A', 12, -2, false));
  EXPECT_TRUE(is(2, 2, U'B', -1, -1, false));
  EXPECT_TRUE(is(3, 1, U' ', -1, -1, false));
}

}  // namespace
}  // namespace svmenu::testing
