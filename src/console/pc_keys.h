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

enum class Named : std::uint8_t {
  f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12,
  up, down, right, left, home, end, pageUp, pageDown, insert, del, centre,
  tab, padEnter, padStar, padPlus, padMinus, padSlash, padComma, padEquals,
};

// What `key` gives on the PC with these modifiers. With several of them the
// PC's order decides: Alt over Ctrl over Shift.
PcKey pcKey(Named key, Modifiers modifiers);

// The modifiers in xterm's modifier parameter (1 + a set of bits: Shift 1,
// Alt 2, Ctrl 4, Meta 8; kitty's Hyper 16, Meta 32, Caps Lock 64 and Num
// Lock 128 too); -1, an absent parameter, is none. Nothing for a parameter
// out of range.
std::optional<Modifiers> modifiersOf(int parameter);

// The key as the console hands it on: one character, or code 0 and the scan code.
std::string keyText(PcKey key);

}  // namespace svmenu
