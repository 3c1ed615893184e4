#include "posix/tty/terminfo_features.h"

// term.h defines a macro for every capability name, so it comes last and this
// file uses no other names.
#include <curses.h>
#include <term.h>

namespace svmenu {

namespace {

bool hasString(const char* capability) {
  char* value = tigetstr(capability);
  return value != nullptr && value != reinterpret_cast<char*>(-1) && *value != '\0';
}

}  // namespace

TerminalFeatures terminalFeatures(const char* name) {
  // The file descriptor -1: setupterm then looks at no terminal (it neither
  // reads the mode nor the size), it only loads the entry.
  int status = 0;
  if (setupterm(name, -1, &status) != OK || status != 1) return {};
  TerminalFeatures features;
  features.backgroundColourErase = tigetflag("bce") > 0;
  features.eraseCharacters = hasString("ech");
  features.addressesCursor = hasString("cup");
  del_curterm(cur_term);
  return features;
}

}  // namespace svmenu
