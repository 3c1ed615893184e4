#pragma once
#include <array>
#include <cstdint>

namespace svmenu {

// One flag per entry number 1 to 10 (index n - 1): 1 once a job of that entry
// was launched in this run, never cleared.
using DoneMarks = std::array<std::int16_t, 10>;

}  // namespace svmenu
