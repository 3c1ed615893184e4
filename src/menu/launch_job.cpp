#include "menu/launch_job.h"

namespace svmenu {

// Stand-in until the job launch runs commands: the clear and the two bells
// that end every job.
void launchJob(Console& console, std::int16_t) {
  console.clearScreen();
  console.beep();
  console.beep();
}

}  // namespace svmenu
