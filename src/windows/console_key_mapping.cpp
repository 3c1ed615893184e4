#include "windows/console_key_mapping.h"

#include <windows.h>

#include <optional>

#include "console/cp437.h"
#include "console/pc_keys.h"

namespace svmenu {

namespace {

Modifiers modifiersOf(std::uint32_t state) {
  Modifiers modifiers = 0;
  if (state & SHIFT_PRESSED) modifiers |= shift;
  if (state & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED)) modifiers |= ctrl;
  if (state & (LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED)) modifiers |= alt;
  return modifiers;
}

// The named keys of the PC table by virtual key. With NumLock off the keypad
// gives the same virtual keys as the grey keys (VK_CLEAR for its 5); with
// NumLock on and Ctrl, its digits give no character and map to the same keys.
std::optional<Named> namedKey(std::uint16_t virtualKey) {
  if (virtualKey >= VK_F1 && virtualKey <= VK_F12) return static_cast<Named>(virtualKey - VK_F1);
  switch (virtualKey) {
    case VK_UP: case VK_NUMPAD8: return Named::up;
    case VK_DOWN: case VK_NUMPAD2: return Named::down;
    case VK_RIGHT: case VK_NUMPAD6: return Named::right;
    case VK_LEFT: case VK_NUMPAD4: return Named::left;
    case VK_HOME: case VK_NUMPAD7: return Named::home;
    case VK_END: case VK_NUMPAD1: return Named::end;
    case VK_PRIOR: case VK_NUMPAD9: return Named::pageUp;
    case VK_NEXT: case VK_NUMPAD3: return Named::pageDown;
    case VK_INSERT: case VK_NUMPAD0: return Named::insert;
    case VK_DELETE: case VK_DECIMAL: return Named::del;
    case VK_CLEAR: case VK_NUMPAD5: return Named::centre;
    case VK_TAB: return Named::tab;
    case VK_MULTIPLY: return Named::padStar;
    case VK_ADD: return Named::padPlus;
    case VK_SUBTRACT: return Named::padMinus;
    case VK_DIVIDE: return Named::padSlash;
    case VK_SEPARATOR: return Named::padComma;
    default: return std::nullopt;
  }
}

bool isKeypadDigit(std::uint16_t virtualKey) { return virtualKey >= VK_NUMPAD0 && virtualKey <= VK_NUMPAD9; }

// The digit row's keys, 1 to 0, - and =, as the characters they give
// unshifted on the US keyboard, whatever the layout puts on them.
std::optional<char> digitRowCharacter(std::uint16_t virtualKey) {
  if (virtualKey >= '0' && virtualKey <= '9') return static_cast<char>(virtualKey);
  if (virtualKey == VK_OEM_MINUS) return '-';
  if (virtualKey == VK_OEM_PLUS) return '=';
  return std::nullopt;
}

// Alt with a key of the main block: the digit row has codes of its own, every
// other key gives its scan code.
std::optional<PcKey> altWithKey(const ConsoleKey& key) {
  if (const auto character = digitRowCharacter(key.virtualKey)) return altWithCharacter(*character);
  if (key.scanCode != 0) return ext(key.scanCode);
  return std::nullopt;
}

// Tab, Enter, Esc and Backspace, whatever character the console gave.
std::optional<PcKey> editingKey(const ConsoleKey& key, Modifiers modifiers) {
  const bool enhanced = key.controlState & ENHANCED_KEY;
  switch (key.virtualKey) {
    case VK_TAB: return pcKey(Named::tab, modifiers);
    case VK_RETURN: return pcKey(enhanced ? Named::padEnter : Named::enter, modifiers);
    case VK_ESCAPE: return pcKey(Named::esc, modifiers);
    case VK_BACK: return pcKey(Named::backspace, modifiers);
    default: return std::nullopt;
  }
}

bool isModifierOrLock(std::uint16_t virtualKey) {
  switch (virtualKey) {
    case VK_SHIFT: case VK_LSHIFT: case VK_RSHIFT:
    case VK_CONTROL: case VK_LCONTROL: case VK_RCONTROL:
    case VK_MENU: case VK_LMENU: case VK_RMENU:
    case VK_LWIN: case VK_RWIN: case VK_APPS:
    case VK_CAPITAL: case VK_NUMLOCK: case VK_SCROLL:
    case VK_PAUSE: case VK_CANCEL: return true;
    default: return false;
  }
}

}  // namespace

std::string pcKeyText(const ConsoleKey& key) {
  if (!key.keyDown || isModifierOrLock(key.virtualKey)) return "";
  const Modifiers modifiers = modifiersOf(key.controlState);
  const bool altGr = (modifiers & alt) && (modifiers & ctrl) && key.character != 0;

  if (const auto editing = editingKey(key, modifiers)) return keyText(*editing);
  if ((modifiers & alt) && isKeypadDigit(key.virtualKey)) return "";

  if (key.character != 0) {
    if ((modifiers & alt) && !altGr) {
      const auto code = altWithKey(key);
      return code ? keyText(*code) : "";
    }
    return utf8Encode(key.character);
  }

  if (const auto named = namedKey(key.virtualKey)) return keyText(pcKey(*named, modifiers));
  // Ctrl+2 (Ctrl+@) and Ctrl+Space give no character on the console; on the
  // PC they are the NUL key.
  if ((modifiers & ctrl) && !(modifiers & alt)) {
    if (key.virtualKey == '2') return keyText(ctrlWithCharacter('2'));
    if (key.virtualKey == VK_SPACE) return keyText(ctrlWithCharacter(' '));
  }
  if (modifiers & alt) {
    const auto code = altWithKey(key);
    return code ? keyText(*code) : "";
  }
  return "";
}

}  // namespace svmenu
