/*
 * Feeds hand-built console key events to pcKeyText and compares the key text that comes back. Most
 * tests are tables of Case run by expectAll; function keys and cursor keys use rows with one
 * expected code per modifier instead. Expected extended keys are built by extended, and expectAll
 * compares both sides as the decimal codes describe makes, so a mismatch can be read although the
 * texts hold NUL bytes.
 */
#include "windows/console_key_mapping.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

namespace svmenu {
namespace {

// The text of an extended key: a NUL byte, then the code. Built by length, because a string made
// from a C literal would end at the leading NUL. Codes above 127, such as 133, still fit the one
// byte; describe reads them back as unsigned.
std::string extended(int scan) {
  std::string key(2, '\0');
  key[1] = static_cast<char>(scan);
  return key;
}

struct Case {
  const char* what;
  ConsoleKey key;
  // Empty when the event must give no key, which differs from an extended key's two bytes.
  std::string expected;
};

constexpr std::uint32_t noModifier = 0;
constexpr std::uint32_t shiftState = SHIFT_PRESSED;
// Ctrl and Alt stand for the left-hand keys here; cases for the right-hand ones name the console's
// flag themselves.
constexpr std::uint32_t ctrlState = LEFT_CTRL_PRESSED;
constexpr std::uint32_t altState = LEFT_ALT_PRESSED;

// A key press. Leaving out the character means the console gave none, which sends pcKeyText past
// its character branch to the named keys and the codes for Alt and Ctrl.
ConsoleKey down(std::uint16_t virtualKey, std::uint16_t scan, std::uint32_t state, char32_t character = 0) {
  return ConsoleKey{true, virtualKey, scan, state, character};
}

std::string describe(const std::string& text) {
  std::string out;
  // Through unsigned char, since a signed char would print code 133 as -123. The key 0 59 comes
  // out as "0 59 ", and an empty text stays empty.
  for (const char c : text) out += std::to_string(static_cast<unsigned char>(c)) + " ";
  return out;
}

void expectAll(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    // EXPECT lets the remaining cases run after a mismatch, and c.what tells which one failed.
    EXPECT_EQ(describe(pcKeyText(c.key)), describe(c.expected)) << c.what;
  }
}

// F1 to F10 are 59-68 alone, 84-93 with Shift, 94-103 with Ctrl and
// 104-113 with Alt; F11 and F12 are 133/134, 135/136, 137/138, 139/140.
TEST(ConsoleKeyMapping, FunctionKeysWithEachModifier) {
  struct Row {
    int number, plain, shifted, withCtrl, withAlt;
  };
  const Row rows[] = {
      {1, 59, 84, 94, 104},  {2, 60, 85, 95, 105},  {3, 61, 86, 96, 106},    {4, 62, 87, 97, 107},
      {5, 63, 88, 98, 108},  {6, 64, 89, 99, 109},  {7, 65, 90, 100, 110},   {8, 66, 91, 101, 111},
      {9, 67, 92, 102, 112}, {10, 68, 93, 103, 113}, {11, 133, 135, 137, 139}, {12, 134, 136, 138, 140},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::Message() << "F" << row.number);
    // Relies on the virtual-key codes of F1 to F12 being consecutive, as namedKey does.
    const auto vk = static_cast<std::uint16_t>(VK_F1 + row.number - 1);
    // The keyboard's scan codes run 59 to 68 for F1 to F10, then jump to 87 and 88 for F11 and
    // F12. They are not the expected codes: F11 arrives with 87 and must give 133, because
    // function keys are looked up by virtual key.
    const auto scan = static_cast<std::uint16_t>(row.number <= 10 ? 58 + row.number : 76 + row.number);
    EXPECT_EQ(pcKeyText(down(vk, scan, noModifier)), extended(row.plain));
    EXPECT_EQ(pcKeyText(down(vk, scan, shiftState)), extended(row.shifted));
    EXPECT_EQ(pcKeyText(down(vk, scan, ctrlState)), extended(row.withCtrl));
    EXPECT_EQ(pcKeyText(down(vk, scan, RIGHT_CTRL_PRESSED)), extended(row.withCtrl));
    EXPECT_EQ(pcKeyText(down(vk, scan, altState)), extended(row.withAlt));
    // The PC's order: Alt over Ctrl over Shift.
    EXPECT_EQ(pcKeyText(down(vk, scan, ctrlState | shiftState)), extended(row.withCtrl));
    // Ctrl with Alt counts as AltGr only when the event has a character; this one has none, so the
    // Alt code is expected.
    EXPECT_EQ(pcKeyText(down(vk, scan, altState | ctrlState)), extended(row.withAlt));
    // Lock keys make no difference.
    EXPECT_EQ(pcKeyText(down(vk, scan, NUMLOCK_ON | CAPSLOCK_ON | SCROLLLOCK_ON)), extended(row.plain));
  }
}

// Digits go by virtual key, not by scan code or character: Alt+9 arrives with scan code 10 and
// gives 120 + 8 = 128, and Alt+Shift+1 gives 120 although its character is "!". Alt+0 follows at
// 129 by a case of its own. Letters give their scan code, so Alt+Q is 16. Esc, Enter and Backspace
// are settled earlier, by editingKey.
TEST(ConsoleKeyMapping, AltWithTheDigitRowIsAnExtendedKeyNeverTheDigit) {
  expectAll({
      {"Alt+1", down('1', 2, altState, U'1'), extended(120)},
      {"Alt+2", down('2', 3, altState, U'2'), extended(121)},
      {"Alt+3", down('3', 4, altState, U'3'), extended(122)},
      {"Alt+4", down('4', 5, altState, U'4'), extended(123)},
      {"Alt+5", down('5', 6, altState, U'5'), extended(124)},
      {"Alt+9", down('9', 10, altState, U'9'), extended(128)},
      {"Alt+0", down('0', 11, altState, U'0'), extended(129)},
      {"right Alt+1", down('1', 2, RIGHT_ALT_PRESSED, U'1'), extended(120)},
      {"Alt+Shift+1", down('1', 2, altState | shiftState, U'!'), extended(120)},
      {"Alt+1 without a character", down('1', 2, altState), extended(120)},
      {"Alt+-", down(VK_OEM_MINUS, 12, altState, U'-'), extended(130)},
      {"Alt+=", down(VK_OEM_PLUS, 13, altState, U'='), extended(131)},
      {"Alt+Q", down('Q', 16, altState, U'q'), extended(16)},
      {"Alt+A", down('A', 30, altState, U'a'), extended(30)},
      {"Alt+Esc", down(VK_ESCAPE, 1, altState), extended(1)},
      {"Alt+Enter", down(VK_RETURN, 28, altState, U'\r'), extended(28)},
      {"Alt+Backspace", down(VK_BACK, 14, altState, U'\b'), extended(14)},
  });
}

// With a character present, pcKeyText returns its UTF-8 bytes before it looks for a named key, so
// keypad 5 with NumLock on is "5" and not the keypad's centre key. The AltGr cases set right Alt
// and left Ctrl together, which keeps the character from being taken as an Alt key. The last case
// passes one whole code point, as the terminal joins surrogate pairs before calling.
TEST(ConsoleKeyMapping, DigitsAndCharactersAreThemselves) {
  expectAll({
      {"1", down('1', 2, noModifier, U'1'), "1"},
      {"5", down('5', 6, noModifier, U'5'), "5"},
      {"keypad 5 with NumLock on", down(VK_NUMPAD5, 76, NUMLOCK_ON, U'5'), "5"},
      {"a", down('A', 30, noModifier, U'a'), "a"},
      {"Shift+A", down('A', 30, shiftState, U'A'), "A"},
      {"Ctrl+C", down('C', 46, ctrlState, U'\x03'), "\x03"},
      {"AltGr+Q (@ on a German layout)", down('Q', 16, RIGHT_ALT_PRESSED | LEFT_CTRL_PRESSED, U'@'), "@"},
      {"e acute", down(VK_OEM_2, 53, noModifier, U'\u00E9'), "\xC3\xA9"},
      {"euro sign", down('E', 18, RIGHT_ALT_PRESSED | LEFT_CTRL_PRESSED, U'\u20AC'), "\xE2\x82\xAC"},
      {"a character from beyond the BMP", down(0, 0, noModifier, U'\U0001F600'), "\xF0\x9F\x98\x80"},
  });
}

// These keys must be settled before the character is looked at, or Shift+Tab would return its Tab
// character instead of 0 15. ENHANCED_KEY is what tells the keypad's Enter from the main one: both
// give a carriage return alone, but with Alt the keypad's gives 166 and the main one 28.
TEST(ConsoleKeyMapping, TabEnterEscAndBackspaceGoByTheirKey) {
  expectAll({
      {"Tab", down(VK_TAB, 15, noModifier, U'\t'), "\t"},
      {"Shift+Tab", down(VK_TAB, 15, shiftState, U'\t'), extended(15)},
      {"Ctrl+Tab", down(VK_TAB, 15, ctrlState), extended(148)},
      {"Enter", down(VK_RETURN, 28, noModifier, U'\r'), "\r"},
      {"Ctrl+Enter", down(VK_RETURN, 28, ctrlState, U'\n'), "\n"},
      {"keypad Enter", down(VK_RETURN, 28, ENHANCED_KEY, U'\r'), "\r"},
      {"Alt+keypad Enter", down(VK_RETURN, 28, ENHANCED_KEY | altState, U'\r'), extended(166)},
      {"Esc with its character", down(VK_ESCAPE, 1, noModifier, U'\x1b'), "\x1b"},
      {"Esc with no character", down(VK_ESCAPE, 1, noModifier), "\x1b"},
      {"Backspace", down(VK_BACK, 14, noModifier, U'\b'), "\b"},
      {"Ctrl+Backspace", down(VK_BACK, 14, ctrlState, U'\x7f'), "\x7f"},
  });
}

TEST(ConsoleKeyMapping, CursorAndEditingKeys) {
  struct Row {
    const char* name;
    std::uint16_t vk, scan;
    // Shift has no column of its own, since these keys are expected to give the plain code with
    // it.
    int plain, withCtrl, withAlt;
  };
  const Row rows[] = {
      {"Up", VK_UP, 72, 72, 141, 152},         {"Down", VK_DOWN, 80, 80, 145, 160},
      {"Right", VK_RIGHT, 77, 77, 116, 157},   {"Left", VK_LEFT, 75, 75, 115, 155},
      {"Home", VK_HOME, 71, 71, 119, 151},     {"End", VK_END, 79, 79, 117, 159},
      {"PgUp", VK_PRIOR, 73, 73, 132, 153},    {"PgDn", VK_NEXT, 81, 81, 118, 161},
      {"Insert", VK_INSERT, 82, 82, 146, 162}, {"Delete", VK_DELETE, 83, 83, 147, 163},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Run without and with ENHANCED_KEY: the grey keys carry the flag, the keypad's cursor keys do
    // not, and both must give the same code. The cast gives the two list elements one type, which
    // the loop's list needs.
    for (const std::uint32_t enhanced : {0u, static_cast<std::uint32_t>(ENHANCED_KEY)}) {
      EXPECT_EQ(pcKeyText(down(row.vk, row.scan, enhanced)), extended(row.plain));
      EXPECT_EQ(pcKeyText(down(row.vk, row.scan, enhanced | shiftState)), extended(row.plain));
      EXPECT_EQ(pcKeyText(down(row.vk, row.scan, enhanced | ctrlState)), extended(row.withCtrl));
      EXPECT_EQ(pcKeyText(down(row.vk, row.scan, enhanced | altState)), extended(row.withAlt));
    }
  }
}

// Keypad operators take different routes by modifier. Ctrl+keypad * has no character and goes
// through the named keys to 150, while Alt+keypad * has one and gives its scan code, 55. An
// Alt+digit is dropped before either route.
TEST(ConsoleKeyMapping, Keypad) {
  expectAll({
      // NumLock off: the keypad's cursor keys, as the grey ones.
      {"keypad 8, NumLock off", down(VK_UP, 72, noModifier), extended(72)},
      {"keypad 5, NumLock off", down(VK_CLEAR, 76, noModifier), extended(76)},
      {"Ctrl+keypad 5", down(VK_CLEAR, 76, ctrlState), extended(143)},
      // NumLock on with Ctrl: no character, the same keys.
      {"Ctrl+keypad 8, NumLock on", down(VK_NUMPAD8, 72, ctrlState | NUMLOCK_ON), extended(141)},
      {"Ctrl+keypad 0, NumLock on", down(VK_NUMPAD0, 82, ctrlState | NUMLOCK_ON), extended(146)},
      // Alt with a keypad digit is the console's own character entry.
      {"Alt+keypad 6", down(VK_NUMPAD6, 77, altState | NUMLOCK_ON), ""},
      {"keypad *", down(VK_MULTIPLY, 55, noModifier, U'*'), "*"},
      {"Ctrl+keypad *", down(VK_MULTIPLY, 55, ctrlState), extended(150)},
      {"Alt+keypad *", down(VK_MULTIPLY, 55, altState, U'*'), extended(55)},
      {"Ctrl+keypad +", down(VK_ADD, 78, ctrlState), extended(144)},
      {"Ctrl+keypad -", down(VK_SUBTRACT, 74, ctrlState), extended(142)},
      {"Ctrl+keypad /", down(VK_DIVIDE, 53, ctrlState | ENHANCED_KEY), extended(149)},
      {"Ctrl+keypad . (Delete)", down(VK_DECIMAL, 83, ctrlState | NUMLOCK_ON), extended(147)},
  });
}

// Key releases are turned away first, even with a character. The modifier keys need their own
// check: Alt alone arrives with the Alt state set and scan code 56, and would otherwise come out
// as the extended key 0 56. The Ctrl+2 row is the contrast: it has no character either, yet gives
// a key.
TEST(ConsoleKeyMapping, KeysThatAreNoPcKeyGiveNothing) {
  expectAll({
      {"1 going up", ConsoleKey{false, '1', 2, 0, U'1'}, ""},
      {"F5 going up", ConsoleKey{false, VK_F5, 63, 0, 0}, ""},
      {"Shift alone", down(VK_SHIFT, 42, shiftState), ""},
      {"Ctrl alone", down(VK_CONTROL, 29, ctrlState), ""},
      {"Alt alone", down(VK_MENU, 56, altState), ""},
      {"the Windows key", down(VK_LWIN, 91, ENHANCED_KEY), ""},
      {"Caps Lock", down(VK_CAPITAL, 58, CAPSLOCK_ON), ""},
      {"Pause", down(VK_PAUSE, 69, noModifier), ""},
      {"Ctrl+Break", down(VK_CANCEL, 70, ctrlState), ""},
      {"Ctrl+2 (Ctrl+@) is the PC's NUL key", down('2', 3, ctrlState), extended(3)},
  });
}

}  // namespace
}  // namespace svmenu
