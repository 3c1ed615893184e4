#pragma once
// The one owner of this process's signal state: its mask and its handlers.
//
// SIGTERM, SIGHUP, SIGINT, SIGQUIT and SIGPIPE end the program, SIGTSTP
// suspends it, SIGCONT resumes it and SIGWINCH reports a new size. While a
// ProcessSignals lives they are blocked; their handlers only note them in
// flags, and they can only be delivered inside wait(), which sleeps in ppoll
// under the mask the program had before. So a signal never interrupts drawing
// or arrives between a look at the flags and the sleep, and the program does
// all the work a signal asks for in its own time.
//
// Whether a termination has been asked for is answered by one rule, wherever
// the program is: one that was delivered to a handler, or one that waits,
// blocked, to be delivered (ppoll returns at once with input ready and never
// delivers a pending signal, so under a flood of input only the second shows
// it). terminationSignal() asks both, every time.
//
// While a child runs (ChildRun), the signals are set as system(3) sets them
// and a little more, so that a command is never killed half-way by the menu;
// see ChildRun below. None of this reaches the child itself: ChildProcess
// starts every child with all signals at their default disposition and an
// empty mask.
//
// At a login no shell is there to resume a stopped menu or job, so the
// owner of a login's menu is made with stops ignored: it sets SIGTSTP to be
// ignored itself. A SIGTSTP that a parent ignored already is taken the same
// way. Then SIGTSTP is neither caught nor blocked, ChildRun leaves it
// ignored, and every child is started with it ignored (stopsIgnored(), for
// ChildProcess::start), so the terminal's stop key stops nothing.
//
// There is one signal state per process, so there is at most one owner: a
// second one is refused (std::logic_error). The program makes it in main and
// lends it by reference to the terminal and to the host that runs the
// commands; a test that runs commands without a terminal makes its own.
// Whatever it replaces (a handler, the mask) is put back as it was when the
// owner ends.
//
// Setting or putting back a signal's action or the mask fails only where this
// program asked something wrong of the system; the owner and ChildRun then
// throw FatalError (Place::signals). A destructor throws it only when no other
// exception is on its way out, which is then the one reported.
#include <signal.h>

#include <chrono>
#include <optional>

namespace svmenu {

class ProcessSignals {
public:
  using Clock = std::chrono::steady_clock;
  enum class Wake { input, signal, timeout };

  // What SIGINT and SIGQUIT do to the program while a child runs.
  enum class Interrupts {
    // The menu's: Ctrl+C and Ctrl+\ typed while a command runs are the
    // command's, and the menu goes on (see ChildRun).
    theChilds,
    // svmenu --job's: there is no menu to go back to, so a SIGINT or SIGQUIT
    // is held like SIGTERM, and the run ends once the command has ended.
    heldLikeTermination,
  };

  // `ignoreStops`: the stop key is to do nothing (a login's menu).
  explicit ProcessSignals(bool ignoreStops = false, Interrupts interrupts = Interrupts::theChilds);
  ~ProcessSignals() noexcept(false);
  ProcessSignals(const ProcessSignals&) = delete;
  ProcessSignals& operator=(const ProcessSignals&) = delete;

  // Sleeps until fd (none when negative) has input or an end, a handled
  // signal comes, or the deadline (none: no limit) passes.
  Wake wait(int fd, std::optional<Clock::time_point> deadline) const;

  // The first terminating signal asked for, 0 when none was. Once asked for,
  // it stays.
  int terminationSignal();
  // Each true once per arrival.
  bool takeStop();
  bool takeContinue();
  bool takeResize();

  // Lets SIGTSTP's own action stop the process; returns once it continues
  // (at once where the stop is refused, in an orphaned process group).
  void stopHere();

  // The menu's signals while a child runs, for the life of this object:
  //  - SIGINT and SIGQUIT are ignored and unblocked, so Ctrl+C and Ctrl+\ reach
  //    the child (which shares the terminal's process group) and not the
  //    menu, and one that comes meanwhile, typed or sent with kill, is
  //    thrown away: never kept for later, never an end of the menu.
  //  - SIGTSTP is at its default and unblocked, so Ctrl+Z stops the menu with
  //    the child and the shell sees the whole job stopped; the terminal is the
  //    child's until it ends, so nothing of the menu's own stop handling runs
  //    meanwhile. (One ignored from the start stays ignored.)
  //  - SIGTERM, SIGHUP and SIGCONT stay blocked even inside wait(): the menu
  //    waits for the child rather than ending under it (a hangup reaches the
  //    child too, and one killed half-way could leave its work broken), and
  //    terminationSignal() tells the caller afterwards.
  //  - With Interrupts::heldLikeTermination, SIGINT and SIGQUIT are not
  //    ignored but held with SIGTERM, and tell the caller the same way.
  // The end puts the three dispositions and the mask back as they were.
  class ChildRun {
  public:
    explicit ChildRun(ProcessSignals& owner);
    ~ChildRun() noexcept(false);
    ChildRun(const ChildRun&) = delete;
    ChildRun& operator=(const ChildRun&) = delete;

  private:
    // Puts back what the child run changed; false when a call failed.
    bool putBack() noexcept;

    ProcessSignals& owner_;
    struct sigaction interrupt_ {};
    struct sigaction quit_ {};
    struct sigaction stop_ {};
    sigset_t mask_{};
    sigset_t waitMask_{};
    int exceptionsAtStart_;
  };

  // Whether SIGTSTP is ignored for this owner's life, the menu's and its
  // children's (see above).
  bool stopsIgnored() const { return stopsIgnored_; }

private:
  // Puts back what the owner changed; false when a call failed.
  bool putBack() noexcept;

  int exceptionsAtStart_;
  bool stopsIgnored_ = false;
  Interrupts interrupts_ = Interrupts::theChilds;
  sigset_t previousMask_{};
  // The mask wait() sleeps under: the previous one, or a child run's.
  sigset_t waitMask_{};
  struct sigaction previous_[8]{};
};

}  // namespace svmenu
