/*
 * Saves the dispositions and mask it is about to change, sets those a running command needs and
 * puts the saved ones back on destruction. In between, blocked termination signals stay pending
 * until pendingTermination() takes them, so it must be asked while the object lives.
 */
#include "dos/child_signals.h"

#include <cerrno>
#include <ctime>

namespace svmenu {

namespace {

// Held while a command runs and acted on once it has ended.
constexpr int terminationSignalNumbers[] = {SIGTERM, SIGHUP};

sigset_t terminationSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (const int signal : terminationSignalNumbers) sigaddset(&set, signal);
  return set;
}

}  // namespace

ChildSignals::ChildSignals() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGINT, &ignore, &interrupt_);
  ::sigaction(SIGQUIT, &ignore, &quit_);

  struct sigaction standard {};
  standard.sa_handler = SIG_DFL;
  sigemptyset(&standard.sa_mask);
  ::sigaction(SIGTSTP, &standard, &stop_);

  sigset_t mask;
  ::sigprocmask(SIG_SETMASK, nullptr, &mask_);
  // Only the copy is changed: the destructor restores from mask_.
  mask = mask_;
  for (const int signal : terminationSignalNumbers) sigaddset(&mask, signal);
  sigaddset(&mask, SIGCONT);
  sigdelset(&mask, SIGTSTP);
  ::sigprocmask(SIG_SETMASK, &mask, nullptr);
}

// A SIGTERM, SIGHUP or SIGCONT still pending here is delivered once the mask goes back, unless the
// old mask blocks it too.
ChildSignals::~ChildSignals() {
  ::sigaction(SIGTSTP, &stop_, nullptr);
  ::sigaction(SIGQUIT, &quit_, nullptr);
  ::sigaction(SIGINT, &interrupt_, nullptr);
  ::sigprocmask(SIG_SETMASK, &mask_, nullptr);
}

int ChildSignals::pendingTermination() {
  const sigset_t wanted = terminationSignals();
  const timespec now{0, 0};
  for (;;) {
    const int signal = ::sigtimedwait(&wanted, nullptr, &now);
    // The signal is no longer pending once taken, so another call can report the other one.
    if (signal > 0) return signal;
    if (errno != EINTR) return 0;  // EAGAIN: none pending
  }
}

}  // namespace svmenu
