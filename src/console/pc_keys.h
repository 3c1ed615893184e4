#pragma once
// Keys as the PC's keyboard gives them: an ordinary character, or an extended
// key (code 0, then a scan code). One table for every way a key reaches the
// program: the terminal's escape sequences and key strings (ansi/) and the
// Windows console's key events (windows/) name the key and its modifiers and
// take the PC's code from here.
#include <cstdint>
#include <optional>
#include <string>

namespace svmenu {

// An ordinary character, or, when `character` is 0, the extended key made of
// code 0 and `scan`.
struct PcKey {
  char character = 0;
  std::uint8_t scan = 0;
  friend bool operator==(const PcKey&, const PcKey&) = default;
};
constexpr PcKey ext(int scan) { return {0, static_cast<std::uint8_t>(scan)}; }
constexpr PcKey chr(char character) { return {character, 0}; }

using Modifiers = unsigned;
constexpr Modifiers shift = 1;
constexpr Modifiers alt = 2;
constexpr Modifiers ctrl = 4;

// Keys that are named rather than typed: the function keys, the cursor and
// editing keys, the keypad's operators and Enter, and the main block's Tab,
// Enter, Esc and Backspace (their control character alone, a code of their
// own with Alt).
enum class Named : std::uint8_t {
  f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12,
  up, down, right, left, home, end, pageUp, pageDown, insert, del, centre,
  tab, padEnter, padStar, padPlus, padMinus, padSlash, padComma, padEquals,
  enter, esc, backspace,
};

// What `key` gives on the PC with these modifiers. With several of them the
// PC's order decides: Alt over Ctrl over Shift.
PcKey pcKey(Named key, Modifiers modifiers);

// The PC's key for Ctrl+2 (Ctrl+@) and Ctrl+Space: code 0 and 3, since the
// character they stand for, NUL, is the code that leads an extended key.
inline constexpr PcKey nulKey = ext(3);

// Alt with the key of the US PC keyboard that gives `character`, shifted or
// not (Shift makes no difference with Alt): 0 and the key's code. The digit
// row has codes of its own (Alt+1 to Alt+0 are 120 to 129, Alt+- and Alt+=
// 130 and 131); every other key gives its scan code (Alt+Q is 16). 0 0 for
// a character that no key gives.
PcKey altWithCharacter(char character);

// Ctrl with the key of the US PC keyboard that gives `character`: a letter
// gives its control character (Ctrl+A is 1), 2, @ and Space the NUL key,
// and [ \ ] 6 ^ - _ the controls 27 to 31 as the PC gives them. 0 0 for
// any other key, which has no code with Ctrl.
PcKey ctrlWithCharacter(char character);

// The modifiers in xterm's modifier parameter (1 + a set of bits: Shift 1,
// Alt 2, Ctrl 4, Meta 8; kitty's Hyper 16, Meta 32, Caps Lock 64 and Num
// Lock 128 too); -1, an absent parameter, is none. Nothing for a parameter
// out of range.
std::optional<Modifiers> modifiersOf(int parameter);

// The key as the console hands it on: one character, or code 0 and the scan code.
std::string keyText(PcKey key);

}  // namespace svmenu
