#pragma once
// What the terminfo entry of a terminal type says, read through libtinfo in
// one load of the entry: the features the presenter may use
// (ansi/terminal_features.h) and every key string, the standard key
// capabilities (kf1, kcuu1, ...) and the extended ones an entry defines
// (kUP5, kDC3, ...).
#include <vector>

#include "ansi/key_table.h"
#include "ansi/terminal_features.h"

namespace svmenu {

struct TerminalDescription {
  TerminalFeatures features;
  // Each with its bytes as the terminal sends them (terminfo's \200 is a
  // NUL byte).
  std::vector<KeyCapability> keys;
};

// The entry of the terminal type `name` (nullptr: $TERM). An unset or
// unknown type, or one terminfo refuses, is a plain ANSI terminal with no
// key strings of its own.
TerminalDescription describeTerminal(const char* name = nullptr);

}  // namespace svmenu
