#include "console/signal_watch.h"

#include <poll.h>

#include <cerrno>
#include <ctime>

namespace svmenu {

namespace {

constexpr int handled[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGPIPE, SIGTSTP, SIGCONT, SIGWINCH};
static_assert(sizeof handled / sizeof handled[0] == 8);

// The handlers' flags: the only state a signal handler may touch.
volatile sig_atomic_t terminatedBy = 0;
volatile sig_atomic_t stopAsked = 0;
volatile sig_atomic_t continued = 0;
volatile sig_atomic_t resized = 0;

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

sigset_t handledSet() {
  sigset_t set;
  sigemptyset(&set);
  for (const int signal : handled) sigaddset(&set, signal);
  return set;
}

// True once per arrival: the flag is read and cleared. Signals are blocked
// outside wait(), so no handler runs between the two.
bool take(volatile sig_atomic_t& flag) {
  const bool came = flag != 0;
  flag = 0;
  return came;
}

// Takes a pending, blocked signal without running its handler.
void drain(int signal) {
  sigset_t one;
  sigemptyset(&one);
  sigaddset(&one, signal);
  const timespec now{0, 0};
  while (sigtimedwait(&one, nullptr, &now) == signal) {
  }
}

}  // namespace

SignalWatch::SignalWatch() {
  terminatedBy = 0;
  stopAsked = 0;
  continued = 0;
  resized = 0;
  const sigset_t blocked = handledSet();
  sigprocmask(SIG_BLOCK, &blocked, &previousMask_);
  struct sigaction action{};
  action.sa_handler = noteSignal;
  sigfillset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: the wait must return to look at the flags
  for (int i = 0; i < 8; ++i) sigaction(handled[i], &action, &previous_[i]);
}

SignalWatch::~SignalWatch() {
  // Signals still pending are taken here: the program is past the point
  // where it would act on them, and unblocking must not kill it now.
  for (const int signal : handled) drain(signal);
  for (int i = 0; i < 8; ++i) sigaction(handled[i], &previous_[i], nullptr);
  sigprocmask(SIG_SETMASK, &previousMask_, nullptr);
}

SignalWatch::Wake SignalWatch::wait(int fd, std::optional<Clock::time_point> deadline) const {
  pollfd input{fd, POLLIN, 0};
  timespec limit{};
  if (deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(*deadline - Clock::now());
    if (left.count() > 0) {
      limit.tv_sec = static_cast<time_t>(left.count() / 1'000'000'000);
      limit.tv_nsec = static_cast<long>(left.count() % 1'000'000'000);
    }
  }
  const int ready = ::ppoll(&input, fd >= 0 ? 1 : 0, deadline ? &limit : nullptr, &previousMask_);
  if (ready < 0) return errno == EINTR ? Wake::signal : Wake::input;  // an error: the read reports it
  if (ready == 0) return Wake::timeout;
  return Wake::input;
}

int SignalWatch::terminationSignal() const { return terminatedBy; }

bool SignalWatch::takeStop() { return take(stopAsked); }
bool SignalWatch::takeContinue() { return take(continued); }
bool SignalWatch::takeResize() { return take(resized); }

void SignalWatch::stopHere() {
  struct sigaction defaultAction{};
  defaultAction.sa_handler = SIG_DFL;
  struct sigaction mine{};
  sigaction(SIGTSTP, &defaultAction, &mine);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  raise(SIGTSTP);                             // pending while blocked
  sigprocmask(SIG_UNBLOCK, &stop, nullptr);   // delivered here: the process stops
  sigprocmask(SIG_BLOCK, &stop, nullptr);     // and goes on from here after SIGCONT
  sigaction(SIGTSTP, &mine, nullptr);
  // The SIGCONT that woke the process is this resume's own.
  drain(SIGCONT);
  continued = 0;
}

}  // namespace svmenu
