#pragma once
// The menu's signals while a command runs, as system(3) sets them and a little
// more, for the life of this object:
//  - SIGINT and SIGQUIT are ignored, so Ctrl+C and Ctrl+\ reach the command
//    (which shares the terminal's process group) and not the menu.
//  - SIGTSTP is at its default and unblocked, so Ctrl+Z stops the menu with
//    the command and the shell sees the whole job stopped; the terminal is
//    the command's until it ends, so nothing of the menu's own stop handling
//    runs meanwhile. SIGCONT's handler (if any) is held back until the end.
//  - SIGTERM and SIGHUP are held back (blocked). The menu keeps waiting for
//    the command rather than ending under it: a hangup reaches the command
//    too, and a command killed half-way could leave its work broken.
//    pendingTermination() then tells the caller that the program is to end
//    before it starts anything else.
// The destructor puts every disposition and the signal mask back as they were.
#include <signal.h>

namespace svmenu {

class ChildSignals {
public:
  ChildSignals();
  ~ChildSignals();
  ChildSignals(const ChildSignals&) = delete;
  ChildSignals& operator=(const ChildSignals&) = delete;

  // Takes a SIGTERM or SIGHUP that arrived (and was held back) since this
  // object was made, or before it while blocked: its number, or 0 for none.
  int pendingTermination();

private:
  struct sigaction interrupt_ {};
  struct sigaction quit_ {};
  struct sigaction stop_ {};
  sigset_t mask_{};
};

}  // namespace svmenu
