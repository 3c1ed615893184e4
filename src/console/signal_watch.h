#pragma once
// The signals the menu acts on, and the one place it waits.
//
// SIGTERM, SIGHUP, SIGINT, SIGQUIT and SIGPIPE end the program, SIGTSTP
// suspends it, SIGCONT resumes it and SIGWINCH reports a new size. While a
// SignalWatch lives they are blocked; their handlers only note them in flags,
// and they can only be delivered inside wait(), which sleeps in ppoll under
// the mask the program had before. So a signal can never interrupt drawing or
// arrive between a look at the flags and the sleep, and the program does all
// the work a signal asks for in its own time.
//
// None of this reaches a child process: ChildProcess starts every child with
// all signals at their default disposition and an empty mask.
#include <signal.h>

#include <chrono>
#include <optional>

namespace svmenu {

class SignalWatch {
public:
  using Clock = std::chrono::steady_clock;
  enum class Wake { input, signal, timeout };

  SignalWatch();
  ~SignalWatch();
  SignalWatch(const SignalWatch&) = delete;
  SignalWatch& operator=(const SignalWatch&) = delete;

  // Sleeps until fd (none when negative) has input or an end, a handled
  // signal comes, or the deadline (none: no limit) passes.
  Wake wait(int fd, std::optional<Clock::time_point> deadline) const;

  // The first terminating signal that came, 0 when none did. It stays.
  int terminationSignal() const;
  // Each true once per arrival.
  bool takeStop();
  bool takeContinue();
  bool takeResize();

  // Lets SIGTSTP's own action stop the process; returns once it continues
  // (at once where the stop is refused, in an orphaned process group).
  void stopHere();

private:
  sigset_t previousMask_{};
  struct sigaction previous_[8]{};
};

}  // namespace svmenu
