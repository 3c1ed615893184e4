#pragma once
// For the tests of the real terminal: whether a mode is the raw one the
// menu keeps (no echo, no line editing, no signal keys, no CR translation,
// no flow control), and how long such a test waits for the terminal.
#include <termios.h>

#include <chrono>

namespace svmenu::testing {

// Generous: a loaded CI machine with sanitizers is slow.
inline constexpr std::chrono::seconds patience{30};

inline bool isRaw(const termios& t) {
  return (t.c_lflag & (ECHO | ICANON | ISIG)) == 0 && (t.c_iflag & (ICRNL | IXON)) == 0;
}

}  // namespace svmenu::testing
