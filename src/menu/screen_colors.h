#pragma once
// The colours the menu's screens draw in: the PC colour numbers they use and
// the pairs, foreground on background, named for what each pair paints.
#include "console/console.h"

namespace svmenu {

namespace pcColor {
inline constexpr int black = 0;
inline constexpr int blue = 1;
inline constexpr int red = 4;
inline constexpr int white = 7;
inline constexpr int blinkingWhite = white + 16;  // a foreground of 16 to 31 blinks
}  // namespace pcColor

struct ColorPair {
  int foreground;
  int background;
};

// White on blue: the ground of every screen, the menu entries, the closing box.
inline constexpr ColorPair menuTextColors{pcColor::white, pcColor::blue};
// Black on white: the main menu's header band and frame, the prompt's text.
inline constexpr ColorPair reverseTextColors{pcColor::black, pcColor::white};
// White on red: the check mark beside the job already launched.
inline constexpr ColorPair checkMarkColors{pcColor::white, pcColor::red};
// Blinking white on blue: the marker behind the prompt.
inline constexpr ColorPair promptMarkerColors{pcColor::blinkingWhite, pcColor::blue};

inline void setColors(Console& console, ColorPair colors) { console.setColors(colors.foreground, colors.background); }

}  // namespace svmenu
