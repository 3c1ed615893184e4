#include "menu/menu_cycle.h"

#include <utility>

#include "menu/choice_prompt.h"
#include "menu/closing_screen.h"
#include "menu/main_menu_screen.h"
#include "menu/menu_entry_table.h"
#include "menu/screen_colors.h"
#include "text/banner_lines.h"

namespace svmenu {

MenuCycle::MenuCycle(Console& console, JobLauncher launchJob)
    : console_(console), launchJob_(std::move(launchJob)) {}

void MenuCycle::run() {
  for (;;) pass();
}

void MenuCycle::pass() {
  console_.clearScreen();  // start-up colours in the first pass, 7 on 1 later
  entries_.restartEntries();
  setColors(console_, menuTextColors);
  const BannerLines banner = buildBannerLines();
  drawMainMenu(console_, entries_, banner, doneMarks_);
  const std::int16_t choice = readChoice(console_);
  console_.clearScreen();
  console_.locate(12, 1);
  if (choice != endChoice) {
    if (launchJob_(console_, choice)) doneMarks_[static_cast<std::size_t>(choice - 1)] = 1;
    return;
  }
  // The end entry: the closing screen ends the program and never comes back.
  drawClosingScreen(console_, banner);
}

}  // namespace svmenu
