#pragma once
#include <cstdint>

#include "console/console.h"

namespace svmenu {

// Runs the job of a menu choice 1 to 4: the setup copy, then the tool.
void launchJob(Console& console, std::int16_t choice);

}  // namespace svmenu
