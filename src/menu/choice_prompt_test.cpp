/*
 * Drives the prompt with scripted keys on a screen whose prompt row was filled beforehand, then
 * compares cells, cursor and colours with what the prompt should leave. One helper prepares that
 * screen and another checks row 22, both as captured at the key waits and at the end. The key
 * functions are also tested alone, against a table.
 */
#include "menu/choice_prompt.h"

#include <gtest/gtest.h>

#include "support/scripted_terminal.h"

namespace svmenu {
namespace {

using testing::extendedKey;
using testing::ScriptedTerminal;

constexpr std::uint8_t blue = attributeOf(7, 1);
constexpr std::uint8_t bar = attributeOf(0, 7);
constexpr std::uint8_t marker = attributeOf(23, 1);

// Row 22 as the prompt leaves it, cell by cell, on a screen cleared in 7 on 1
// whose row 22 was filled with red 'Z's: the prompt must leave columns 1 to
// 21, 54 and 57 to 80 alone.
void expectPromptRow(const Screen& s) {
  const std::string prompt = " Please choose only from 1 to 5 ";
  for (int c = 1; c <= 80; ++c) {
    Cell want{'Z', attributeOf(7, 4)};
    // Column 22 takes prompt[0] and column 53 takes prompt[31], the last of its 32 characters.
    if (c >= 22 && c <= 53) want = Cell{static_cast<std::uint8_t>(prompt[c - 22]), bar};
    if (c == 55) want = Cell{'>', marker};
    if (c == 56) want = Cell{' ', blue};
    EXPECT_EQ(s.cell(22, c), want) << "row 22 column " << c;
  }
  EXPECT_EQ(s.cursor(), (Position{22, 56}));
  EXPECT_EQ(s.attribute(), blue);
}

// Clears in 7 on 1 first, then fills the row in 7 on 4. The second pair stays current, so the
// prompt has to set its own colours to pass.
Console& preparedConsole(Console& console) {
  console.setColors(7, 1);
  console.clearScreen();
  console.setColors(7, 4);
  console.locate(22, 1);
  console.write(std::string(80, 'Z'));
  return console;
}

TEST(ReadChoice, DrawsThePromptRowAndKeepsItThroughRejectedKeys) {
  // Thirteen keys are refused before "3". extendedKey('1') carries a digit as its second byte,
  // which must not count as a choice.
  ScriptedTerminal terminal({"0", "6", "9", "a", "Z", " ", "\r", "\x1b", extendedKey(59), extendedKey(63),
                             extendedKey('1'), extendedKey(120), "\xC3\xA9", "3"});
  Console console(terminal);
  EXPECT_EQ(readChoice(preparedConsole(console)), 3);
  ASSERT_EQ(terminal.screensAtKeys().size(), 14u);
  for (const Screen& seen : terminal.screensAtKeys()) expectPromptRow(seen);
  expectPromptRow(console.screen());
  // Nothing outside row 22 was touched.
  for (int r = 1; r <= 25; ++r) {
    if (r == 22) continue;
    for (int c = 1; c <= 80; ++c) ASSERT_EQ(console.screen().cell(r, c), (Cell{' ', blue})) << r << "," << c;
  }
}

TEST(ReadChoice, EachDigitOneToFiveIsTakenAtOnce) {
  for (int digit = 1; digit <= 5; ++digit) {
    // The extra "1" shows whether the prompt reads past the first valid key.
    ScriptedTerminal terminal({std::to_string(digit), "1"});
    Console console(terminal);
    EXPECT_EQ(readChoice(preparedConsole(console)), digit);
    EXPECT_EQ(terminal.keysLeft(), 1u) << "keys after the choice stay pending";
  }
}

TEST(KeyTest, OnlyTheFiveDigitTextsAreChoices) {
  // "0", "6" and "9" are no choices although keyValue() reads them as numbers, so value and
  // validity have separate columns.
  const struct {
    std::string key;
    bool valid;
    int value;
  } cases[] = {
      {"1", true, 1},           {"2", true, 2},          {"3", true, 3},          {"4", true, 4},
      {"5", true, 5},           {"0", false, 0},         {"6", false, 6},         {"9", false, 9},
      {"a", false, 0},          {" ", false, 0},         {"\r", false, 0},        {"\x1b", false, 0},
      {extendedKey(59), false, 0}, {extendedKey('1'), false, 0}, {extendedKey('5'), false, 0},
      {"\xE2\x91\xA0", false, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(isChoiceKey(c.key), c.valid) << "key of " << c.key.size() << " bytes";
    EXPECT_EQ(keyValue(c.key), c.value);
  }
}

}  // namespace
}  // namespace svmenu
