#pragma once
// The keys of the Windows console as the PC gives them.
//
// The console reports each key as an event: the virtual-key code, the
// keyboard's scan code, the state of the modifier keys and the character the
// key produced, if any. Only a key going down counts. A key with a character
// is that character (its UTF-8 bytes, as the POSIX side gives them); a key
// without one is the PC's extended key, code 0 and the scan code the PC's
// BIOS reports for it, with Shift, Ctrl and Alt mapped by the PC's table
// (console/pc_keys.h), the one the terminal's key decoder uses too: the
// named keys, Tab, Enter, Esc and Backspace with their modifiers, the Alt
// codes of the digit row, and Ctrl+2.
//
// Decisions where the console leaves a choice:
// - Alt with a key that gives a character is the PC's Alt with that key: 0
//   and its code (Alt+1 to Alt+0 are 0 120 to 0 129, Alt+- and Alt+= 0 130
//   and 0 131, Alt with a letter 0 and the letter key's scan code), never the
//   character. Ctrl with Alt and a character is AltGr on many layouts: the
//   character counts.
// - Tab, Enter, Esc and Backspace are named by their virtual key, not by
//   their character: Shift+Tab gives the character Tab but is the PC's 0 15;
//   some consoles give Esc with no character.
// - A keypad digit with Alt is part of the console's own Alt+digits character
//   entry: no key (the character arrives when Alt is let go).
// - Keys the PC has no code for (Shift, Ctrl, Alt alone, the Windows keys,
//   Pause, the lock keys) and keys going up give no key: "".
#include <cstdint>
#include <string>

namespace svmenu {

struct ConsoleKey {
  bool keyDown = true;
  std::uint16_t virtualKey = 0;
  std::uint16_t scanCode = 0;
  std::uint32_t controlState = 0;  // the console's dwControlKeyState bits
  char32_t character = 0;          // 0: the key gave none
};

// One key text as Terminal::readKey gives it, or "" when the event is no key.
std::string pcKeyText(const ConsoleKey& key);

}  // namespace svmenu
