#include "menu/main_menu_screen.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/fatal_error.h"
#include "menu/menu_entry_table.h"
#include "menu/screen_colors.h"
#include "text/line_builders.h"

namespace svmenu {

namespace {

constexpr double centre = 40.0;
constexpr int bandWidth = 60;             // the header band and the frame
constexpr int textRoom = 50;              // leader and entry text together
constexpr int maxEntries = 10;            // the most entries the loop reads
constexpr std::string_view lastEntryWord = "End";
constexpr char checkMark = '\xFB';        // 251
constexpr char verticalBar = '\xBA';      // 186

// The screen's rows, from the top.
constexpr int titleRow = 3;               // the band's first row, with the title
constexpr int subtitleRow = 4;            // the band's second row
constexpr int frameTopRow = 6;
constexpr int firstEntryRow = 9;
constexpr int entryRowStep = 2;           // one blank row between entries
constexpr int frameBottomRow = 19;        // drawn last, over the side bars' last row

// The menu's own table must fit inside the frame: a further entry would land
// on the bottom edge's row and be drawn over by it. The loop below stops at
// the entry whose text holds "End", so that must be the last one, and each
// text must leave room for its leader.
constexpr bool entriesFitTheFrame() {
  const auto count = static_cast<int>(menuEntryTable.size());
  return firstEntryRow + (count - 1) * entryRowStep < frameBottomRow;
}
constexpr bool onlyTheLastEntryEndsTheLoop() {
  for (std::size_t i = 0; i < menuEntryTable.size(); ++i) {
    const bool holdsEnd = menuEntryTable[i].text.find(lastEntryWord) != std::string_view::npos;
    if (holdsEnd != (i + 1 == menuEntryTable.size())) return false;
  }
  return true;
}
constexpr bool everyTextLeavesRoomForItsLeader() {
  for (const MenuEntry& entry : menuEntryTable) {
    if (entry.text.size() > textRoom) return false;
  }
  return true;
}
static_assert(entriesFitTheFrame(), "the menu's entries do not fit inside the frame");
static_assert(onlyTheLastEntryEndsTheLoop(), "the last entry, and only it, holds \"End\"");
static_assert(everyTextLeavesRoomForItsLeader(), "an entry's text is longer than 50 characters");

// " n", the dot leader that fills the text out to 50 characters, the text.
std::string entryLine(int number, std::string_view text) {
  const long dots = textRoom - static_cast<long>(text.size());
  if (dots < 0) throw FatalError(ErrorMessage::illegalFunctionCall, Place::entryLeader);
  std::string line(1, ' ');
  line += std::to_string(number);
  line.append(static_cast<std::size_t>(dots), '.');
  line.append(text);
  return line;
}

}  // namespace

// The order of the writes is part of the screen: later writes cover earlier
// ones (the band's blue edge on row 4, the bars over the entry rows' blanks,
// the bottom edge over the bars of row 19).
void drawMainMenu(Console& console, MenuEntries& entries, const BannerLines& banner, const DoneMarks& marks) {
  // Header band: rows 3 and 4 white from column 10 to 69, the title on row
  // 3, the line saying what the menu is for on row 4.
  console.clearScreen();
  setColors(console, reverseTextColors);
  const std::string bandBlanks(bandWidth, ' ');
  console.locate(titleRow, 10);
  console.write(bandBlanks);
  console.locate(subtitleRow, 10);
  console.writeLine(bandBlanks);
  const std::string paddedTitle = " " + banner.title + " ";
  console.locate(titleRow, centerColumn(paddedTitle, centre));
  console.write(paddedTitle);
  console.locate(subtitleRow, 1);
  console.writeLine(centerLine(banner.menuSubtitle));
  // centerLine's blanks painted columns 1 to 9 white; make them blue again.
  console.locate(subtitleRow, 1);
  setColors(console, menuTextColors);
  console.writeLine(std::string(9, ' '));

  // Frame top.
  setColors(console, reverseTextColors);
  const std::int16_t leftColumn = centerColumn(bandBlanks, centre);
  console.locate(frameTopRow, leftColumn);
  console.write(frameTop(bandWidth, 2));
  const std::int16_t rightColumn = console.cursorColumn();

  // Entries, up to and including the first whose line holds "End".
  setColors(console, menuTextColors);
  int entryRow = firstEntryRow;
  for (int number = 1; number <= maxEntries; ++number) {
    const std::string line = entryLine(number, entries.readEntry());
    console.locate(entryRow, 1);
    console.write(centerLine(line));
    // The last of the leading blanks, just left of the number's blank.
    console.locate(entryRow, console.cursorColumn() - 53);
    if (marks[static_cast<std::size_t>(number - 1)] == 1) {
      setColors(console, checkMarkColors);
      console.writeLine(std::string_view(&checkMark, 1));
      setColors(console, menuTextColors);
    }
    console.writeLine("");
    entryRow += entryRowStep;
    if (line.find(lastEntryWord) != std::string::npos) break;
  }

  // Frame sides, then the bottom edge over the sides' last row.
  setColors(console, reverseTextColors);
  const std::string_view bar(&verticalBar, 1);
  for (int row = frameTopRow + 1; row <= frameBottomRow; ++row) {
    console.locate(row, leftColumn);
    console.write(bar);
    console.locate(row, rightColumn - 1);
    console.write(bar);
  }
  console.locate(frameBottomRow, leftColumn);
  console.writeLine(frameBottom(static_cast<std::int16_t>(rightColumn - 2), leftColumn));
}

}  // namespace svmenu
