#include "menu/main_menu_screen.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "base/fatal_error.h"
#include "menu/screen_colors.h"
#include "text/line_builders.h"

namespace svmenu {

namespace {

constexpr double centre = 40.0;
constexpr int bandWidth = 60;             // the header band and the frame
constexpr int textRoom = 50;              // leader and entry text together
constexpr int firstEntryRow = 9;
constexpr int maxEntries = 10;            // the most entries the loop reads
constexpr std::string_view lastEntryWord = "End";
constexpr char checkMark = '\xFB';        // 251
constexpr char verticalBar = '\xBA';      // 186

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
  console.locate(3, 10);
  console.write(bandBlanks);
  console.locate(4, 10);
  console.writeLine(bandBlanks);
  const std::string paddedTitle = " " + banner.title + " ";
  console.locate(3, centerColumn(paddedTitle, centre));
  console.write(paddedTitle);
  console.locate(4, 1);
  console.writeLine(centerLine(banner.menuSubtitle));
  // centerLine's blanks painted columns 1 to 9 white; make them blue again.
  console.locate(4, 1);
  setColors(console, menuTextColors);
  console.writeLine(std::string(9, ' '));

  // Frame top.
  setColors(console, reverseTextColors);
  const std::int16_t leftColumn = centerColumn(bandBlanks, centre);
  console.locate(6, leftColumn);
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
    entryRow += 2;
    if (line.find(lastEntryWord) != std::string::npos) break;
  }

  // Frame sides, then the bottom edge over the sides' last row.
  setColors(console, reverseTextColors);
  const std::string_view bar(&verticalBar, 1);
  for (int row = 7; row <= 19; ++row) {
    console.locate(row, leftColumn);
    console.write(bar);
    console.locate(row, rightColumn - 1);
    console.write(bar);
  }
  console.locate(19, leftColumn);
  console.writeLine(frameBottom(static_cast<std::int16_t>(rightColumn - 2), leftColumn));
}

}  // namespace svmenu
