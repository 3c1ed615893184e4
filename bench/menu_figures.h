#pragma once
// The menu's own figures: one program measured in an 80 x 25 pseudo-terminal
// from its start to its end.
#include <string>

#include "figures.h"

namespace svmenu::bench {

// Runs `program` six times: the main run (first frame, 'x', idle, lone Esc,
// "5"), one run each for F5 and Alt+1, which a terminal that splits
// sequences into single bytes would take as choices, one first frame each
// under TERM=tmux-256color and TERM=linux, and one with a job, on a terminal
// that answers no query. Then, for a program that goes quiet at its prompt,
// one whole run under callgrind.
Figures measureMenu(const std::string& program, const Settings& settings);

}  // namespace svmenu::bench
