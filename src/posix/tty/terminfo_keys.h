#pragma once
// Every key string of the terminfo entry of a terminal type, read through
// libtinfo: the standard key capabilities (kf1, kcuu1, ...) and the
// extended ones an entry defines (kUP5, kDC3, ...).
#include <vector>

#include "ansi/key_table.h"

namespace svmenu {

// The key capabilities of the terminal type `name` (nullptr: $TERM), each
// with its bytes as the terminal sends them (terminfo's \200 is a NUL byte).
// None when the type is unset or unknown.
std::vector<KeyCapability> terminfoKeys(const char* name = nullptr);

}  // namespace svmenu
