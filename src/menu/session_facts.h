#pragma once
#include <string>

namespace svmenu {

// Where the jobs of a run come from: the menu's keys, or one job asked for
// with `svmenu --job` (by a timer, cron, or by hand).
enum class JobOrigin { menu, jobOption };

// Who runs the menu, on which terminal, and whether the menu is that
// account's login, as the job log names them. An empty user or terminal is
// not known.
struct SessionFacts {
  std::string user;
  std::string terminal;
  bool login = false;
  JobOrigin origin = JobOrigin::menu;
  // For a login: whether the start's argv said so, or only the account's
  // login shell did (su without a dash, runuser, a timer's User=).
  bool argvMarkedLogin = true;
};

}  // namespace svmenu
