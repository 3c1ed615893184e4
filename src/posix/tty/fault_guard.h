#pragma once
// Gives the terminal back when the program dies of a fault.
//
// A crash signal (SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL) runs a handler on
// an alternate stack (a stack overflow still gets one) that restores the
// keyboard's mode with tcsetattr and writes bytes prepared beforehand, the
// only things it does: both calls are async-signal-safe and nothing is
// drawn or allocated. Then the signal's previous action runs as it would
// have without this guard. std::terminate does the same before the previous
// terminate handler.
#include <termios.h>

#include <string_view>

namespace svmenu {

class FaultGuard {
public:
  // Throws FatalError (Place::faultGuard), with nothing left in place, when
  // a handler cannot be set.
  FaultGuard();
  ~FaultGuard();
  FaultGuard(const FaultGuard&) = delete;
  FaultGuard& operator=(const FaultGuard&) = delete;

  // From now on a fault puts `mode` back on `inputFd` and writes `reset`
  // (at most 63 bytes) to `outputFd`.
  void arm(int inputFd, const termios& mode, int outputFd, std::string_view reset);
  // The terminal is given back: a fault leaves it alone.
  void disarm();
};

}  // namespace svmenu
