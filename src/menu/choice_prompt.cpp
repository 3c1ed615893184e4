/*
 * Shows the choice prompt and holds the program there until a valid key comes. The prompt's
 * wording and the accepted keys are both built from menuEntryTable at compile time, so they change
 * with the table. Each key read is checked by isChoiceKey, and its number is what readChoice
 * returns.
 */
#include "menu/choice_prompt.h"

#include <array>
#include <cstddef>
#include <string>

#include "menu/joined_text.h"
#include "menu/menu_entry_table.h"
#include "menu/screen_colors.h"
#include "text/line_builders.h"

namespace svmenu {

namespace {

// The key that picks an entry: its number's one digit.
constexpr FixedText<2> keyOf(const MenuEntry& entry) { return FixedText<2>(static_cast<char>('0' + entry.number)); }

// " Please choose only from 1 to 5 ", from the first entry's key to the last's.
constexpr std::string_view promptText =
    joinedText<" Please choose only from ", keyOf(menuEntryTable.front()), " to ", keyOf(menuEntryTable.back()), " ">;
constexpr int promptRow = 22;
constexpr double promptCentre = 38.0;
constexpr std::string_view marker = ">";

// "12345": every entry's key, in the table's order.
constexpr auto validKeyChars = [] {
  std::array<char, menuEntryTable.size()> keys{};
  for (std::size_t i = 0; i < keys.size(); ++i) keys[i] = keyOf(menuEntryTable[i]).chars[0];
  return keys;
}();
constexpr std::string_view validKeys(validKeyChars.data(), validKeyChars.size());

}  // namespace

std::int16_t keyValue(std::string_view key) {
  int value = 0;
  for (const char c : key) {
    if (c < '0' || c > '9' || value > 3276) break;
    value = value * 10 + (c - '0');
  }
  return static_cast<std::int16_t>(value);
}

bool isChoiceKey(std::string_view key) {
  // An empty text is found at position 0 of any string, so it has to be ruled out before the
  // search.
  return !key.empty() && validKeys.find(key) != std::string_view::npos;
}

std::int16_t readChoice(Console& console) {
  for (;;) {
    console.locate(promptRow, centerColumn(promptText, promptCentre));
    setColors(console, reverseTextColors);
    console.write(promptText);
    console.locate(promptRow, console.cursorColumn() + 1);
    setColors(console, promptMarkerColors);
    console.write(marker);
    setColors(console, menuTextColors);
    // Remembered before the blank is written: the blank clears the cell after the marker, and the
    // cursor then goes back onto it to wait.
    const int restColumn = console.cursorColumn();
    console.write(" ");
    console.locate(promptRow, restColumn);

    const std::string key = console.waitKey();
    const std::int16_t choice = keyValue(key);
    // "3" returns 3; a key such as "x" is dropped and the whole prompt is drawn again.
    if (isChoiceKey(key)) return choice;
  }
}

}  // namespace svmenu
