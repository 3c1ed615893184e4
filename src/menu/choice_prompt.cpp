/*
 * Draws the prompt, waits for a key and starts over until the key is a choice, so a rejected key
 * leaves the row looking the same. The row is written in pieces, and the cells between and around
 * them keep what they showed.
 */
#include "menu/choice_prompt.h"

#include <string>

#include "menu/screen_colors.h"
#include "text/line_builders.h"

namespace svmenu {

namespace {
constexpr std::string_view promptText = " Please choose only from 1 to 5 ";
constexpr int promptRow = 22;
constexpr double promptCentre = 38.0;
constexpr std::string_view marker = ">";
constexpr std::string_view validKeys = "12345";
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
  // The empty text needs its own test, since find() reports it at position 0.
  return !key.empty() && validKeys.find(key) != std::string_view::npos;
}

std::int16_t readChoice(Console& console) {
  for (;;) {
    console.locate(promptRow, centerColumn(promptText, promptCentre));
    setColors(console, reverseTextColors);
    console.write(promptText);
    // The text ends in column 53, so the marker goes to 55 and column 54 stays untouched.
    console.locate(promptRow, console.cursorColumn() + 1);
    setColors(console, promptMarkerColors);
    console.write(marker);
    setColors(console, menuTextColors);
    const int restColumn = console.cursorColumn();
    console.write(" ");
    console.locate(promptRow, restColumn);

    const std::string key = console.waitKey();
    const std::int16_t choice = keyValue(key);
    if (isChoiceKey(key)) return choice;
  }
}

}  // namespace svmenu
