#include "menu/main_menu_screen.h"

namespace svmenu {

// Stand-in until the main menu is drawn: the clear it begins with and the
// state it leaves.
void drawMainMenu(Console& console, MenuEntries&, const BannerLines&, const DoneMarks&) {
  console.clearScreen();
  console.setColors(0, 7);
  console.locate(20, 1);
}

}  // namespace svmenu
