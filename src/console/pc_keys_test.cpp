#include "console/pc_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace svmenu {
namespace {

// A key as its codes, "27" or "0 141", for readable failures.
std::string codes(PcKey key) {
  if (key.character != 0) return std::to_string(static_cast<unsigned char>(key.character));
  return "0 " + std::to_string(key.scan);
}

struct Case {
  const char* what;
  PcKey actual;
  PcKey expected;
};

void expectAll(const std::vector<Case>& cases) {
  for (const Case& c : cases) EXPECT_EQ(codes(c.actual), codes(c.expected)) << c.what;
}

// Ctrl, Alt and plain are checked through the terminal's sequences and the
// console's events; Shift and Ctrl+Esc only here.
TEST(PcKeys, ShiftMakesNoDifferenceToEnterEscAndBackspaceNorCtrlToEsc) {
  expectAll({
      {"Shift+Enter", pcKey(Named::enter, shift), chr('\r')},
      {"Shift+Esc", pcKey(Named::esc, shift), chr('\x1b')},
      {"Shift+Backspace", pcKey(Named::backspace, shift), chr('\b')},
      {"Ctrl+Esc", pcKey(Named::esc, ctrl), chr('\x1b')},
      {"Ctrl+Shift+Backspace", pcKey(Named::backspace, ctrl | shift), chr('\x7f')},
      {"Alt+Shift+Enter", pcKey(Named::enter, alt | shift), ext(28)},
  });
}

// The ends of the rows and their shifted characters, which no sequence test
// reaches: the codes run on along each row of the keyboard.
TEST(PcKeys, AltWithEveryRowOfTheKeyboard) {
  expectAll({
      {"Alt+)", altWithCharacter(')'), ext(129)},
      {"Alt+_", altWithCharacter('_'), ext(130)},
      {"Alt++", altWithCharacter('+'), ext(131)},
      {"Alt+]", altWithCharacter(']'), ext(27)},
      {"Alt+{", altWithCharacter('{'), ext(26)},
      {"Alt+'", altWithCharacter('\''), ext(40)},
      {"Alt+\"", altWithCharacter('"'), ext(40)},
      {"Alt+`", altWithCharacter('`'), ext(41)},
      {"Alt+~", altWithCharacter('~'), ext(41)},
      {"Alt+\\", altWithCharacter('\\'), ext(43)},
      {"Alt+|", altWithCharacter('|'), ext(43)},
      {"Alt+.", altWithCharacter('.'), ext(52)},
      {"Alt+?", altWithCharacter('?'), ext(53)},
      {"Alt with DEL, no key", altWithCharacter('\x7f'), ext(0)},
      {"Alt with NUL, no key", altWithCharacter('\0'), ext(0)},
  });
}

TEST(PcKeys, CtrlWithACharacterKey) {
  expectAll({
      {"Ctrl+Z", ctrlWithCharacter('Z'), chr('\x1a')},
      {"Ctrl+z", ctrlWithCharacter('z'), chr('\x1a')},
      {"Ctrl+Space", ctrlWithCharacter(' '), nulKey},
      {"Ctrl+@", ctrlWithCharacter('@'), nulKey},
      {"Ctrl+[", ctrlWithCharacter('['), chr('\x1b')},
      {"Ctrl+\\", ctrlWithCharacter('\\'), chr('\x1c')},
      {"Ctrl+]", ctrlWithCharacter(']'), chr('\x1d')},
      {"Ctrl+6", ctrlWithCharacter('6'), chr('\x1e')},
      {"Ctrl+^", ctrlWithCharacter('^'), chr('\x1e')},
      {"Ctrl+-", ctrlWithCharacter('-'), chr('\x1f')},
      {"Ctrl+_", ctrlWithCharacter('_'), chr('\x1f')},
      // Keys the PC gives nothing for with Ctrl: never their digit.
      {"Ctrl+1", ctrlWithCharacter('1'), ext(0)},
      {"Ctrl+5", ctrlWithCharacter('5'), ext(0)},
      {"Ctrl+=", ctrlWithCharacter('='), ext(0)},
      {"Ctrl+.", ctrlWithCharacter('.'), ext(0)},
  });
}

}  // namespace
}  // namespace svmenu
