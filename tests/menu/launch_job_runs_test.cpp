// A job launched from the menu runs: the row each choice picks, its copy
// then its tool in the tool directory, the keys it leaves unread, a tool that
// fails, and a setup copy that fails and the choice after it.
#include "menu/launch_job.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "menu/launch_job_fixture.h"

namespace svmenu {
namespace {

namespace fs = std::filesystem;
using testing::ChoiceRun;
using testing::EnvironmentGuard;
using testing::eventsOfTheJob;
using testing::ForwardingTerminal;
using testing::InterpreterCall;
using testing::LaunchJobTest;
using testing::LoggedMessage;
using testing::RecordingSystemLog;
using testing::runChoice;
using testing::ScriptedTerminal;
using testing::TempDirectory;
using testing::WorkingDirectoryGuard;

bool blankInItsColours(const Screen& screen) {
  for (int row = 1; row <= screenRows; ++row) {
    for (int column = 1; column <= screenColumns; ++column) {
      const Cell& cell = screen.cell(row, column);
      if (cell.glyph != ' ' || cell.attribute != screen.attribute()) return false;
    }
  }
  return true;
}

TEST(JobRow, PicksTheRowByTesting1Then2Then4ElseRow3) {
  struct Case {
    std::int16_t choice;
    std::int16_t row;
    const char* copy;
    const char* tool;
  };
  const Case cases[] = {
      {1, 1, "COPY FULL.SV STARTUP.SV", "BACKUP"},   {2, 2, "COPY DAILY.SV STARTUP.SV", "BACKUP"},
      {3, 3, "COPY INCR.SV STARTUP.SV", "BACKUP"},   {4, 4, "COPY RESTORE.SV STARTUP.SV", "RESTORE"},
      {0, 3, "COPY INCR.SV STARTUP.SV", "BACKUP"},   {5, 3, "COPY INCR.SV STARTUP.SV", "BACKUP"},
      {-1, 3, "COPY INCR.SV STARTUP.SV", "BACKUP"},  {10, 3, "COPY INCR.SV STARTUP.SV", "BACKUP"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.choice);
    const MenuEntry& row = jobRow(c.choice);
    EXPECT_EQ(row.number, c.row);
    EXPECT_EQ(row.setupCopy, c.copy);
    EXPECT_EQ(row.toolCommand, c.tool);
  }
}

const std::vector<std::string> jobEvents{"handOver", "takeBack", "handOver", "takeBack", "bell", "bell"};

TEST_F(LaunchJobTest, EachChoiceRunsItsCopyThenItsToolInTheToolDirectory) {
  const std::pair<const char*, const char*> commands[] = {
      {"COPY FULL.SV STARTUP.SV", "BACKUP"},
      {"COPY DAILY.SV STARTUP.SV", "BACKUP"},
      {"COPY INCR.SV STARTUP.SV", "BACKUP"},
      {"COPY RESTORE.SV STARTUP.SV", "RESTORE"},
  };
  for (std::int16_t choice = 1; choice <= 4; ++choice) {
    SCOPED_TRACE(choice);
    const ChoiceRun run = runChoice(log(), choice);
    const auto& [copy, tool] = commands[choice - 1];
    ASSERT_EQ(run.calls.size(), 2u);
    EXPECT_EQ(run.calls[0].arguments, (std::vector<std::string>{"/C", copy}));
    EXPECT_EQ(run.calls[1].arguments, (std::vector<std::string>{"/C", tool}));
    for (const InterpreterCall& call : run.calls) EXPECT_EQ(call.cwd, toolDirectory().string());
    EXPECT_TRUE(fs::equivalent(fs::current_path(), toolDirectory()));  // and it stays current

    EXPECT_EQ(eventsOfTheJob(run), jobEvents);
    ASSERT_EQ(run.moments.size(), 6u);
    // The copy starts on the cycle's cleared screen at row 12; the tool on a
    // screen cleared after the copy; the bells sound over a cleared screen.
    EXPECT_TRUE(blankInItsColours(run.moments[0].screen));
    EXPECT_EQ(run.moments[0].screen.cursor(), (Position{12, 1}));
    EXPECT_TRUE(blankInItsColours(run.moments[2].screen));
    EXPECT_EQ(run.moments[2].screen.cursor(), (Position{1, 1}));
    for (const std::size_t bell : {4u, 5u}) {
      EXPECT_TRUE(blankInItsColours(run.moments[bell].screen));
      EXPECT_EQ(run.moments[bell].screen.cursor(), (Position{1, 1}));
    }
    // The menu comes back after the bells: the next pass waits for a key.
    ASSERT_FALSE(run.events.empty());
    EXPECT_EQ(run.events.back(), "end of input");

    DoneMarks expected{};
    expected[static_cast<std::size_t>(choice - 1)] = 1;
    EXPECT_EQ(run.marks, expected);
  }
}

// Keys typed ahead of the job and not read by it are thrown away when the
// tool has ended: only keys typed after that reach the menu.
TEST_F(LaunchJobTest, WhatTheToolLeftUnreadNeverReachesTheMenu) {
  const ChoiceRun run = runChoice(log(), 1, {{"3"}}, {"4", "5"});
  ASSERT_EQ(run.calls.size(), 4u);
  EXPECT_EQ(run.calls[1].arguments.at(1), "BACKUP");
  EXPECT_EQ(run.calls[2].arguments.at(1), "COPY INCR.SV STARTUP.SV");
  EXPECT_EQ(run.marks, (DoneMarks{1, 0, 1, 0}));
  // One discard after each tool, none after the copies.
  EXPECT_EQ(std::count(run.events.begin(), run.events.end(), "discard"), 2);
}

// A tool whose command ends with a status other than 0 keeps its messages in
// view with the status under them; the bells sound at once, a key brings the
// menu back, and the mark says the job was launched.
TEST_F(LaunchJobTest, AToolThatFailsKeepsItsMessagesInViewWithItsStatus) {
  const struct {
    const char* ending;
    const char* line;
  } cases[] = {
      {"case \"$2\" in BACKUP|RESTORE) exit 1;; esac", "The tool ended with status 1."},
      {"case \"$2\" in BACKUP|RESTORE) exit 4;; esac", "The tool ended with status 4."},
      {"case \"$2\" in BACKUP|RESTORE) kill -KILL $$;; esac", "The tool ended with status 137."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ending);
    writeInterpreter(c.ending);
    for (const std::int16_t choice : {std::int16_t{1}, std::int16_t{4}}) {
      SCOPED_TRACE(choice);
      // "x" comes after the tool and dismisses the line; "2" came with it and
      // is thrown away.
      const ChoiceRun run = runChoice(log(), choice, {{"x", "2"}});
      EXPECT_EQ(run.calls.size(), 2u);
      EXPECT_EQ(eventsOfTheJob(run), (std::vector<std::string>{"handOver", "takeBack", "handOver", "takeBack",
                                                               "keepChildOutput", "bell", "bell"}));
      // The tool left the cursor at row 20, column 5: the line stands from
      // column 1 of the next row, in the job's colours, over the tool's
      // screen, which is not cleared; the bells sound with it in view.
      ASSERT_EQ(run.screensAtKeys.size(), 3u);
      const Screen& waiting = run.screensAtKeys[1];
      const std::string line = c.line;
      EXPECT_EQ(waiting.rowText(21).substr(0, line.size() + 1), line + " ");
      for (int row = 1; row <= screenRows; ++row) {
        if (row != 21) {
          EXPECT_EQ(waiting.rowText(row), std::string(screenColumns, ' ')) << row;
        }
      }
      EXPECT_EQ(waiting.cell(21, 1).attribute, attributeOf(7, 1));
      ASSERT_GE(run.moments.size(), 2u);
      for (const auto& moment : {run.moments[run.moments.size() - 2], run.moments.back()}) {
        EXPECT_EQ(moment.event, "bell");
        EXPECT_EQ(moment.screen.rowText(21).substr(0, line.size()), line);
      }
      // The menu after the key, with the mark; the "2" ran nothing.
      EXPECT_EQ(run.marks[static_cast<std::size_t>(choice - 1)], 1);
      EXPECT_EQ(run.marks[1], choice == 2 ? 1 : 0);
      EXPECT_EQ(run.lastMenu.cell(9 + 2 * (choice - 1), 14), (Cell{251, attributeOf(7, 4)}));
      ASSERT_FALSE(run.events.empty());
      EXPECT_EQ(run.events.back(), "end of input");
    }
  }
}

// A setup copy that did not end with status 0 has not put the setup in
// place: the tool is not started, the copy's report stays in view with one
// line under it until a key comes, and the choice gets no mark.
TEST_F(LaunchJobTest, ASetupCopyThatFailedNeverStartsTheTool) {
  const char* endings[] = {
      "case \"$2\" in COPY*) exit 1;; esac",
      "case \"$2\" in COPY*) exit 255;; esac",
      "case \"$2\" in COPY*) kill -KILL $$;; esac",
  };
  for (const char* ending : endings) {
    SCOPED_TRACE(ending);
    writeInterpreter(ending);
    for (const std::int16_t choice : {std::int16_t{1}, std::int16_t{4}}) {
      SCOPED_TRACE(choice);
      // The key typed after the copy dismisses the line; the "2" typed ahead
      // of the job is thrown away when the copy has failed, and the "3" that
      // came with the key too.
      const ChoiceRun run = runChoice(log(), choice, {{"x", "3"}}, {"2"});
      ASSERT_EQ(run.calls.size(), 1u);
      EXPECT_EQ(run.calls[0].arguments.at(1), jobRow(choice).setupCopy);
      EXPECT_EQ(eventsOfTheJob(run), (std::vector<std::string>{"handOver", "takeBack", "keepChildOutput"}));
      // The copy left the cursor at row 20, column 5: the line stands under
      // its report, from column 1 of the next row, in the job's colours, and
      // nothing else of the screen is drawn over the report.
      ASSERT_EQ(run.screensAtKeys.size(), 3u);
      const Screen& waiting = run.screensAtKeys[1];
      EXPECT_EQ(waiting.rowText(21).substr(0, setupFailedLine.size()), setupFailedLine);
      for (int row = 1; row <= screenRows; ++row) {
        if (row == 21) continue;
        EXPECT_EQ(waiting.rowText(row), std::string(screenColumns, ' ')) << row;
      }
      EXPECT_EQ(waiting.cell(21, 1).attribute, attributeOf(7, 1));
      EXPECT_EQ(waiting.cursor(), (Position{22, 1}));
      // After that key the menu is back, with no mark.
      EXPECT_EQ(run.marks, DoneMarks{});
      EXPECT_EQ(run.lastMenu.cell(9 + 2 * (choice - 1), 14).glyph, ' ');
      ASSERT_FALSE(run.events.empty());
      EXPECT_EQ(run.events.back(), "end of input");
    }
  }
}

// A copy that succeeds after one that failed lets the next choice run whole.
TEST_F(LaunchJobTest, TheNextChoiceRunsAfterAFailedSetupCopy) {
  const fs::path failOnce = temp_.path() / "failed-once";
  writeInterpreter("case \"$2\" in COPY*) [ -e '" + failOnce.string() + "' ] || { : > '" + failOnce.string() +
                   "'; exit 1; };; esac");
  const ChoiceRun run = runChoice(log(), 1, {{"x"}, {"2"}});
  ASSERT_EQ(run.calls.size(), 3u);
  EXPECT_EQ(run.calls[0].arguments.at(1), "COPY FULL.SV STARTUP.SV");
  EXPECT_EQ(run.calls[1].arguments.at(1), "COPY DAILY.SV STARTUP.SV");
  EXPECT_EQ(run.calls[2].arguments.at(1), "BACKUP");
  EXPECT_EQ(run.marks, (DoneMarks{0, 1, 0, 0}));
}

}  // namespace
}  // namespace svmenu
