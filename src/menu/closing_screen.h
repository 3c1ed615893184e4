#pragma once
#include "console/console.h"
#include "text/banner_lines.h"

namespace svmenu {

// Draws the closing box and ends the program with exit status 0.
[[noreturn]] void drawClosingScreen(Console& console, const BannerLines& banner);

}  // namespace svmenu
