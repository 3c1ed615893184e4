#pragma once
// The PC keyboard's extended keys: what each named key gives on the PC
// (enhanced keyboard), alone and with Shift, Ctrl or Alt. One table for every
// way a key reaches the program: the terminal's escape sequences and the
// Windows console's key events both name the key and its modifiers and take
// the PC's code from here.
#include <cstdint>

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
inline constexpr Modifiers shift = 1;
inline constexpr Modifiers alt = 2;
inline constexpr Modifiers ctrl = 4;

enum class Named : std::uint8_t {
  f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12,
  up, down, right, left, home, end, pageUp, pageDown, insert, del, centre,
  tab, padEnter, padStar, padPlus, padMinus, padSlash, padComma, padEquals,
};

// The PC's code for a named key with these modifiers. With several
// modifiers the PC's order decides: Alt over Ctrl over Shift.
PcKey pcKey(Named key, Modifiers modifiers);

}  // namespace svmenu
