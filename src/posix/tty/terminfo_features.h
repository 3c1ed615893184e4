#pragma once
// The terminal's features (ansi/terminal_features.h) as its terminfo entry
// states them.
#include "ansi/terminal_features.h"

namespace svmenu {

// The features of the terminal type `name` (nullptr: $TERM); the plain ANSI
// terminal's when the type is unset or unknown.
TerminalFeatures terminalFeatures(const char* name = nullptr);

}  // namespace svmenu
