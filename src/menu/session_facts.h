#pragma once
#include <string>

namespace svmenu {

// Who runs the menu, on which terminal, and whether the menu is that
// account's login, as the job log names them. An empty user or terminal is
// not known.
struct SessionFacts {
  std::string user;
  std::string terminal;
  bool login = false;
};

}  // namespace svmenu
