#pragma once
// The top of the program: draw the menu, take a choice, run its job, again,
// until the operator picks the last entry.
#include <cstdint>
#include <functional>

#include "console/console.h"
#include "menu/done_marks.h"
#include "menu/menu_entries.h"

namespace svmenu {

// Runs the job of a choice 1 to 4 and comes back when its commands are done:
// true when the job's tool ran, which earns the choice its mark.
using JobLauncher = std::function<bool(Console&, std::int16_t choice)>;

class MenuCycle {
public:
  MenuCycle(Console& console, JobLauncher launchJob);

  // Runs passes until the program ends, which it does by throwing
  // ProgramEnd (the closing screen, the end of input) or FatalError.
  [[noreturn]] void run();

  const DoneMarks& doneMarks() const { return doneMarks_; }

private:
  void pass();

  Console& console_;
  JobLauncher launchJob_;
  MenuEntries entries_;
  DoneMarks doneMarks_{};
};

}  // namespace svmenu
