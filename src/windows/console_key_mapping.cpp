#include "windows/console_key_mapping.h"

#include <windows.h>

#include <optional>

#include "console/cp437.h"
#include "console/pc_keys.h"

namespace svmenu {

namespace {

std::string text(PcKey key) {
  if (key.character != 0) return std::string(1, key.character);
  return std::string{'\0', static_cast<char>(key.scan)};
}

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

// Alt with a key of the main block: the digit row has codes of its own, every
// other key gives its scan code.
std::optional<PcKey> altWithKey(const ConsoleKey& key) {
  if (key.virtualKey >= '1' && key.virtualKey <= '9') return ext(120 + (key.virtualKey - '1'));
  if (key.virtualKey == '0') return ext(129);
  if (key.virtualKey == VK_OEM_MINUS) return ext(130);
  if (key.virtualKey == VK_OEM_PLUS) return ext(131);
  if (key.scanCode != 0) return ext(key.scanCode);
  return std::nullopt;
}

// Tab, Enter, Esc and Backspace, whatever character the console gave.
std::optional<PcKey> editingKey(const ConsoleKey& key, Modifiers modifiers) {
  const bool enhanced = key.controlState & ENHANCED_KEY;
  switch (key.virtualKey) {
    case VK_TAB: return pcKey(Named::tab, modifiers);
    case VK_RETURN:
      if (enhanced) return pcKey(Named::padEnter, modifiers);
      return (modifiers & alt) ? ext(28) : (modifiers & ctrl) ? chr('\n') : chr('\r');
    case VK_ESCAPE: return (modifiers & alt) ? ext(1) : chr('\x1b');
    case VK_BACK: return (modifiers & alt) ? ext(14) : (modifiers & ctrl) ? chr('\x7f') : chr('\b');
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

  if (const auto editing = editingKey(key, modifiers)) return text(*editing);
  if ((modifiers & alt) && isKeypadDigit(key.virtualKey)) return "";

  if (key.character != 0) {
    if ((modifiers & alt) && !altGr) {
      const auto code = altWithKey(key);
      return code ? text(*code) : "";
    }
    return utf8Encode(key.character);
  }

  if (const auto named = namedKey(key.virtualKey)) return text(pcKey(*named, modifiers));
  // Ctrl+2 (Ctrl+@) and Ctrl+Space: the PC's NUL key, 0 3.
  if ((modifiers & ctrl) && !(modifiers & alt) && (key.virtualKey == '2' || key.virtualKey == VK_SPACE))
    return text(ext(3));
  if (modifiers & alt) {
    const auto code = altWithKey(key);
    return code ? text(*code) : "";
  }
  return "";
}

}  // namespace svmenu
