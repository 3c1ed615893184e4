#pragma once
// DOS names and paths as DOS reads them, with no host behind them.
//
// DOS names ignore case, host names do not: where a DOS name meets a host
// directory (posix/directory_lookup.h), names are compared as here.
#include <string_view>

namespace svmenu {

// True when a and b are equal with ASCII letters compared ignoring case; every
// other byte (UTF-8 included) must be equal.
bool equalIgnoringAsciiCase(std::string_view a, std::string_view b);

// True when an environment value is to be read as a DOS path: it begins with
// a drive letter and ':' or holds a '\'. Any other value is a host path.
bool isDosPath(std::string_view value);

}  // namespace svmenu
