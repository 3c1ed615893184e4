#pragma once
#include <string>

namespace svmenu {

// The running program's full path (/proc/self/exe); empty when unknown.
std::string ownExecutablePath();

// Whether `path` names the program at `ownPath`: the same file (device and
// inode), whatever path names it. An empty path names nothing.
bool isThisProgram(const std::string& path, const std::string& ownPath);

}  // namespace svmenu
