#include "menu/closing_screen.h"

namespace svmenu {

// Stand-in until the closing box is drawn.
void drawClosingScreen(Console& console, const BannerLines&) {
  console.clearScreen();
  console.locate(23, 1);
  console.endProgram(0);
}

}  // namespace svmenu
