#include "posix/process_signals.h"

#include <poll.h>

#include <cerrno>
#include <ctime>
#include <exception>
#include <stdexcept>

#include "base/fatal_error.h"

namespace svmenu {

namespace {

constexpr int handled[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGPIPE, SIGTSTP, SIGCONT, SIGWINCH};
constexpr int handledCount = sizeof handled / sizeof handled[0];
static_assert(handledCount == 8);  // ProcessSignals::previous_
constexpr int stopIndex = 5;
static_assert(handled[stopIndex] == SIGTSTP);
constexpr int terminating[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGPIPE};
// Held back while a child runs and acted on once it has ended.
constexpr int heldForChild[] = {SIGTERM, SIGHUP, SIGCONT};
// The child's while it runs: ignored by the menu, and gone once it has ended
// (unless the owner holds them with the terminating ones: Interrupts).
constexpr int thrownAwayForChild[] = {SIGINT, SIGQUIT};

// The handlers' flags: the only state a signal handler may touch.
volatile sig_atomic_t terminatedBy = 0;
volatile sig_atomic_t stopAsked = 0;
volatile sig_atomic_t continued = 0;
volatile sig_atomic_t resized = 0;

// Whether an owner lives now: one signal state, one owner.
bool ownerLives = false;

extern "C" void noteSignal(int signal) {
  switch (signal) {
    case SIGTSTP:
      stopAsked = 1;
      break;
    case SIGCONT:
      continued = 1;
      break;
    case SIGWINCH:
      resized = 1;
      break;
    default:
      if (terminatedBy == 0) terminatedBy = signal;
  }
}

[[noreturn]] void failed() { throw FatalError(ErrorMessage::illegalFunctionCall, Place::signals); }

// sigaction and sigprocmask fail only for a signal number or an argument
// that they do not take, a fault of this program: the menu must not go on
// with signals it did not set as it meant to.
void check(int result) {
  if (result != 0) failed();
}

template <std::size_t N>
sigset_t setOf(const int (&signals)[N]) {
  sigset_t set;
  sigemptyset(&set);
  for (const int signal : signals) sigaddset(&set, signal);
  return set;
}

// True once per arrival: the flag is read and cleared. Signals are blocked
// outside wait(), so no handler runs between the two.
bool take(volatile sig_atomic_t& flag) {
  const bool came = flag != 0;
  flag = 0;
  return came;
}

// Takes one pending, blocked signal of `set` without running its handler:
// its number, or 0 when none is pending.
int takePending(const sigset_t& set) {
  const timespec now{0, 0};
  for (;;) {
    const int signal = sigtimedwait(&set, nullptr, &now);
    if (signal > 0) return signal;
    if (errno != EINTR) return 0;  // EAGAIN: none pending
  }
}

void drain(const sigset_t& set) {
  while (takePending(set) != 0) {
  }
}

}  // namespace

ProcessSignals::ProcessSignals(bool ignoreStops, Interrupts interrupts)
    : exceptionsAtStart_(std::uncaught_exceptions()), interrupts_(interrupts) {
  if (ownerLives) throw std::logic_error("the process's signals have an owner already");
  terminatedBy = 0;
  stopAsked = 0;
  continued = 0;
  resized = 0;
  // What is there now, put back at the end.
  for (int i = 0; i < handledCount; ++i) check(sigaction(handled[i], nullptr, &previous_[i]));
  check(sigprocmask(SIG_SETMASK, nullptr, &previousMask_));
  ownerLives = true;
  try {
    // Stops ignored (a login's, or a parent's without job control that
    // ignored them already) stay ignored, neither caught nor blocked:
    // nothing would resume the program.
    const bool stopsIgnoredBefore = previous_[stopIndex].sa_handler == SIG_IGN;
    stopsIgnored_ = ignoreStops || stopsIgnoredBefore;
    if (stopsIgnored_ && !stopsIgnoredBefore) {
      struct sigaction ignore{};
      ignore.sa_handler = SIG_IGN;
      sigemptyset(&ignore.sa_mask);
      check(sigaction(SIGTSTP, &ignore, nullptr));
    }
    sigset_t blocked = setOf(handled);
    if (stopsIgnored_) sigdelset(&blocked, SIGTSTP);
    check(sigprocmask(SIG_BLOCK, &blocked, nullptr));
    waitMask_ = previousMask_;
    for (const int signal : handled) sigdelset(&waitMask_, signal);
    struct sigaction action{};
    action.sa_handler = noteSignal;
    sigfillset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: the wait must return to look at the flags
    for (const int signal : handled) {
      if (stopsIgnored_ && signal == SIGTSTP) continue;
      check(sigaction(signal, &action, nullptr));
    }
  } catch (...) {
    putBack();
    ownerLives = false;
    throw;
  }
}

ProcessSignals::~ProcessSignals() noexcept(false) {
  const bool putBackAll = putBack();
  ownerLives = false;
  // An exception on its way out is the one to report.
  if (!putBackAll && std::uncaught_exceptions() == exceptionsAtStart_) failed();
}

bool ProcessSignals::putBack() noexcept {
  // Signals still pending are taken here: the program is past the point
  // where it would act on them, and unblocking must not kill it now.
  drain(setOf(handled));
  bool done = true;
  for (int i = 0; i < handledCount; ++i) done = sigaction(handled[i], &previous_[i], nullptr) == 0 && done;
  return sigprocmask(SIG_SETMASK, &previousMask_, nullptr) == 0 && done;
}

ProcessSignals::Wake ProcessSignals::wait(int fd, std::optional<Clock::time_point> deadline) const {
  pollfd input{fd, POLLIN, 0};
  timespec limit{};
  if (deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(*deadline - Clock::now());
    if (left.count() > 0) {
      limit.tv_sec = static_cast<time_t>(left.count() / 1'000'000'000);
      limit.tv_nsec = static_cast<long>(left.count() % 1'000'000'000);
    }
  }
  const int ready = ::ppoll(&input, fd >= 0 ? 1 : 0, deadline ? &limit : nullptr, &waitMask_);
  if (ready < 0) return errno == EINTR ? Wake::signal : Wake::input;  // an error: the read reports it
  if (ready == 0) return Wake::timeout;
  return Wake::input;
}

int ProcessSignals::terminationSignal() {
  // A signal still pending counts as much as one the handler noted.
  if (terminatedBy == 0) terminatedBy = takePending(setOf(terminating));
  return terminatedBy;
}

bool ProcessSignals::takeStop() { return take(stopAsked); }
bool ProcessSignals::takeContinue() { return take(continued); }
bool ProcessSignals::takeResize() { return take(resized); }

void ProcessSignals::stopHere() {
  struct sigaction defaultAction{};
  defaultAction.sa_handler = SIG_DFL;
  struct sigaction mine{};
  check(sigaction(SIGTSTP, &defaultAction, &mine));
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  raise(SIGTSTP);                                   // pending while blocked
  check(sigprocmask(SIG_UNBLOCK, &stop, nullptr));  // delivered here: the process stops
  check(sigprocmask(SIG_BLOCK, &stop, nullptr));    // and goes on from here after SIGCONT
  check(sigaction(SIGTSTP, &mine, nullptr));
  // The SIGCONT that woke the process is this resume's own.
  sigset_t resume;
  sigemptyset(&resume);
  sigaddset(&resume, SIGCONT);
  drain(resume);
  continued = 0;
}

ProcessSignals::ChildRun::ChildRun(ProcessSignals& owner)
    : owner_(owner), waitMask_(owner.waitMask_), exceptionsAtStart_(std::uncaught_exceptions()) {
  // The owner's, put back at the end.
  check(::sigaction(SIGINT, nullptr, &interrupt_));
  check(::sigaction(SIGQUIT, nullptr, &quit_));
  check(::sigaction(SIGTSTP, nullptr, &stop_));
  check(::sigprocmask(SIG_SETMASK, nullptr, &mask_));
  try {
    const bool interruptsHeld = owner_.interrupts_ == Interrupts::heldLikeTermination;
    // Ignoring a signal discards one that is pending, so a Ctrl+C from
    // before the command is not kept for after it either.
    if (!interruptsHeld) {
      struct sigaction ignore{};
      ignore.sa_handler = SIG_IGN;
      sigemptyset(&ignore.sa_mask);
      check(::sigaction(SIGINT, &ignore, nullptr));
      check(::sigaction(SIGQUIT, &ignore, nullptr));
    }

    // An ignored stop stays ignored for the child run too (and the child
    // starts with it ignored, child_process.h).
    if (!owner_.stopsIgnored_) {
      struct sigaction standard{};
      standard.sa_handler = SIG_DFL;
      sigemptyset(&standard.sa_mask);
      check(::sigaction(SIGTSTP, &standard, nullptr));
    }

    sigset_t mask = mask_;
    for (const int signal : heldForChild) {
      sigaddset(&mask, signal);
      sigaddset(&owner_.waitMask_, signal);
    }
    for (const int signal : thrownAwayForChild) {
      if (interruptsHeld) {
        sigaddset(&mask, signal);
        sigaddset(&owner_.waitMask_, signal);
      } else {
        // Unblocked while ignored: Linux keeps a blocked signal pending even
        // when its action is to ignore it, and one kept would end the menu
        // as soon as its handler is back.
        sigdelset(&mask, signal);
      }
    }
    sigdelset(&mask, SIGTSTP);
    check(::sigprocmask(SIG_SETMASK, &mask, nullptr));
  } catch (...) {
    putBack();
    throw;
  }
}

ProcessSignals::ChildRun::~ChildRun() noexcept(false) {
  // An exception on its way out is the one to report.
  if (!putBack() && std::uncaught_exceptions() == exceptionsAtStart_) failed();
}

bool ProcessSignals::ChildRun::putBack() noexcept {
  // Blocked again first, then anything that came since the mask changed is
  // taken without effect, and only then are the handlers back: a SIGINT or
  // SIGQUIT up to this point came while the command ran.
  bool done = ::sigprocmask(SIG_SETMASK, &mask_, nullptr) == 0;
  // Held ones stay pending: terminationSignal() acts on them.
  if (owner_.interrupts_ == Interrupts::theChilds) drain(setOf(thrownAwayForChild));
  done = ::sigaction(SIGTSTP, &stop_, nullptr) == 0 && done;
  done = ::sigaction(SIGQUIT, &quit_, nullptr) == 0 && done;
  done = ::sigaction(SIGINT, &interrupt_, nullptr) == 0 && done;
  owner_.waitMask_ = waitMask_;
  return done;
}

}  // namespace svmenu
