#pragma once
#include "console/console.h"
#include "menu/done_marks.h"
#include "menu/menu_entries.h"
#include "text/banner_lines.h"

namespace svmenu {

// Draws the header band, the frame and the numbered entries with their marks.
void drawMainMenu(Console& console, MenuEntries& entries, const BannerLines& banner, const DoneMarks& marks);

}  // namespace svmenu
