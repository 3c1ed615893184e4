#pragma once
#include <string>

namespace svmenu {

// The running program's full path (/proc/self/exe); empty when unknown.
std::string ownExecutablePath();

}  // namespace svmenu
