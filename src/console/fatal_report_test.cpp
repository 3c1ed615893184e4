/*
 * Checks the fatal error report at two levels: the text built from a message and a place, and what
 * a Console does with it. The console tests run against a scripted terminal that supplies keys and
 * records events and screens, so they can check the order of pause, discard and key read as well
 * as the final picture.
 */
#include <gtest/gtest.h>

#include "console/console.h"
#include "support/scripted_terminal.h"

namespace svmenu {
namespace {

using testing::ScriptedTerminal;

// Drops the blanks that pad a screen row. For an all-blank row find_last_not_of gives npos, and
// npos + 1 wraps to 0, so the whole row is erased and the result is empty.
std::string trimmed(std::string row) {
  row.erase(row.find_last_not_of(' ') + 1);
  return row;
}

TEST(FatalError, ReportLineNamesMessageModuleAndPlace) {
  const struct {
    ErrorMessage message;
    Place place;
    const char* line;
  } cases[] = {
      {ErrorMessage::illegalFunctionCall, Place::locate, "Illegal function call in module SVMENU   at address 0C01:0002"},
      {ErrorMessage::outOfMemory, Place::startInterpreter, "Out of memory in module SVMENU   at address 0C04:0003"},
      {ErrorMessage::pathFileAccessError, Place::changeDirectory,
       "Path/File access error in module SVMENU   at address 0C04:0001"},
      {ErrorMessage::pathNotFound, Place::changeDirectory, "Path not found in module SVMENU   at address 0C04:0001"},
      {ErrorMessage::outOfData, Place::readEntry, "Out of DATA in module SVMENU   at address 0C03:0001"},
  };
  for (const auto& c : cases) EXPECT_EQ(reportLine(FatalError(c.message, c.place)), c.line);
}

// Compares each pair once, since j starts after i; two places with the same text would make a
// report ambiguous.
TEST(FatalError, PlacesAreDistinctForEveryOperation) {
  const Place places[] = {Place::memory,         Place::setColors,  Place::locate,          Place::centerLine,
                          Place::frameTop,       Place::frameBottom, Place::blanksBefore,  Place::readEntry,
                          Place::entryLeader,    Place::changeDirectory, Place::commandTail, Place::startInterpreter};
  for (std::size_t i = 0; i < std::size(places); ++i)
    for (std::size_t j = i + 1; j < std::size(places); ++j) EXPECT_NE(placeText(places[i]), placeText(places[j]));
}

TEST(FatalReport, OnATerminalPausesDiscardsTypedAheadKeysAndWaitsForOne) {
  ScriptedTerminal terminal({"1", "2"});  // typed before the failure: must not dismiss the report
  // These keys arrive only after the discard, so they stand for typing done once the report is up.
  terminal.keysAfterDiscard({"q", "w"});
  Console console(terminal);
  console.setColors(7, 1);
  console.clearScreen();
  console.locate(12, 1);
  console.write("ab");
  console.reportFatalError(FatalError(ErrorMessage::pathNotFound, Place::changeDirectory));

  const Screen& s = console.screen();
  EXPECT_EQ(trimmed(s.rowText(12)), "ab");
  // The cursor was left behind "ab" on row 12, so the report has to start on a fresh row.
  EXPECT_EQ(trimmed(s.rowText(13)), "Path not found in module SVMENU   at address 0C04:0001");
  EXPECT_EQ(trimmed(s.rowText(14)), "");
  EXPECT_EQ(trimmed(s.rowText(15)), "Hit any key to return to system");
  EXPECT_EQ(s.cursor(), (Position{16, 1}));

  // The report is in view before the pause, keys typed ahead are dropped,
  // and exactly one later key ends the wait.
  const auto& events = terminal.events();
  const auto pause = std::find(events.begin(), events.end(), "pause");
  ASSERT_NE(pause, events.end());
  EXPECT_EQ(*(pause - 1), "present");
  EXPECT_EQ(*(pause + 1), "discard");
  // The event between the discard and the key is left unchecked.
  EXPECT_EQ(*(pause + 3), "key:q");
  // "q" ended the wait and "w" is still unread; a count of 0 would mean the report swallowed a key
  // meant for whatever follows.
  EXPECT_EQ(terminal.keysLeft(), 1u);
  EXPECT_EQ(trimmed(terminal.screensAtKeys().back().rowText(15)), "Hit any key to return to system");
}

TEST(FatalReport, WithoutATerminalTheReportEndsAtItsLine) {
  ScriptedTerminal terminal({"1"}, /*interactive=*/false);
  Console console(terminal);
  console.reportFatalError(FatalError(ErrorMessage::illegalFunctionCall, Place::commandTail));
  const Screen& s = console.screen();
  EXPECT_EQ(trimmed(s.rowText(1)), "");
  // Nothing was written before the report, yet it stands on row 2 and leaves row 1 blank.
  EXPECT_EQ(trimmed(s.rowText(2)), "Illegal function call in module SVMENU   at address 0C04:0002");
  EXPECT_EQ(s.cursor(), (Position{3, 1}));
  // The scripted key is still there: with no one at a terminal the report must not wait for input.
  EXPECT_EQ(terminal.keysLeft(), 1u);
  EXPECT_EQ(std::count(terminal.events().begin(), terminal.events().end(), "pause"), 0);
}

}  // namespace
}  // namespace svmenu
