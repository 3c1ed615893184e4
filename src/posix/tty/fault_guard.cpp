#include "posix/tty/fault_guard.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "base/fatal_error.h"

namespace svmenu {

namespace {

constexpr int faults[] = {SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL};
constexpr int faultCount = sizeof faults / sizeof faults[0];

// What a handler restores, set up before it can be needed. `armed` is
// written last on arming and first on disarming.
volatile sig_atomic_t armed = 0;
int restoreInput = -1;
int restoreOutput = -1;
termios restoreMode{};
char resetBytes[64];
std::size_t resetSize = 0;

struct sigaction previousActions[faultCount];
std::terminate_handler previousTerminate = nullptr;
alignas(16) std::array<char, 64 * 1024> alternateStack;
bool ownStack = false;

void giveBack() {
  if (!armed) return;
  armed = 0;
  ::tcsetattr(restoreInput, TCSANOW, &restoreMode);
  if (resetSize > 0) {
    const ssize_t ignored = ::write(restoreOutput, resetBytes, resetSize);
    (void)ignored;
  }
}

extern "C" void onFault(int signal, siginfo_t* info, void*) {
  giveBack();
  for (int i = 0; i < faultCount; ++i)
    if (faults[i] == signal) sigaction(signal, &previousActions[i], nullptr);
  // A signal another process or abort() sent is sent again, to be taken by
  // the previous action when this handler returns. A real fault needs
  // nothing: the faulting instruction runs again and faults again.
  if (info == nullptr || info->si_code <= 0) raise(signal);
}

void onTerminate() {
  giveBack();
  if (previousTerminate) previousTerminate();
  std::abort();
}

// The actions of the first `count` faults as they were before the guard.
void putBackActions(int count) {
  for (int i = 0; i < count; ++i) sigaction(faults[i], &previousActions[i], nullptr);
}

void dropOwnStack() {
  if (!ownStack) return;
  stack_t off{};
  off.ss_flags = SS_DISABLE;
  sigaltstack(&off, nullptr);
  ownStack = false;
}

}  // namespace

FaultGuard::FaultGuard() {
  // An alternate stack unless one is set already (a sanitizer sets its own).
  stack_t current{};
  if (sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE) != 0) {
    stack_t stack{};
    stack.ss_sp = alternateStack.data();
    stack.ss_size = alternateStack.size();
    ownStack = sigaltstack(&stack, nullptr) == 0;
  }
  struct sigaction action{};
  action.sa_sigaction = onFault;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
  for (int i = 0; i < faultCount; ++i) {
    if (sigaction(faults[i], &action, &previousActions[i]) != 0) {
      // Only a wrong argument fails it, a fault of this program: what was
      // put in place is taken away again, and the program does not start.
      putBackActions(i);
      dropOwnStack();
      throw FatalError(ErrorMessage::illegalFunctionCall, Place::faultGuard);
    }
  }
  previousTerminate = std::set_terminate(onTerminate);
}

FaultGuard::~FaultGuard() {
  disarm();
  std::set_terminate(previousTerminate);
  // The terminal's destructor, which cannot throw, is the only caller, so a
  // failure here is not reported: a handler that could not be taken away
  // stays, disarmed, and passes a fault on to the action that was there
  // before, as that action would have taken it.
  putBackActions(faultCount);
  dropOwnStack();
}

void FaultGuard::arm(int inputFd, const termios& mode, int outputFd, std::string_view reset) {
  armed = 0;
  restoreInput = inputFd;
  restoreOutput = outputFd;
  restoreMode = mode;
  resetSize = std::min(reset.size(), sizeof resetBytes - 1);
  std::memcpy(resetBytes, reset.data(), resetSize);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  armed = 1;
}

void FaultGuard::disarm() { armed = 0; }

}  // namespace svmenu
