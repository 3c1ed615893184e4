#pragma once
// Who runs the menu, and on which terminal, for the job log.
#include <string>

namespace svmenu {

// The name in the passwd entry of the real user id; "uid N" when there is
// none. Never read from the environment (USER, LOGNAME), which the user sets.
std::string realUserName();

// ttyname(3) of standard input; empty when it is not a terminal.
std::string terminalName();

}  // namespace svmenu
