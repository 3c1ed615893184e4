/*
 * Turns any key request into an exception.
 */
#include "console/silent_terminal.h"

#include <stdexcept>

namespace svmenu {

// KeyWait::no throws too, instead of returning "".
std::string SilentTerminal::readKey(KeyWait) { throw std::logic_error("a run without a screen reads no key"); }

}  // namespace svmenu
