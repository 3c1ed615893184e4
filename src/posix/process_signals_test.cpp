#include "posix/process_signals.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <stdexcept>

#include "support/host_fixture.h"

namespace svmenu {
namespace {

using Clock = ProcessSignals::Clock;

void someHandler(int) {}

TEST(ProcessSignals, ThereIsOneOwnerAtATime) {
  {
    ProcessSignals first;
    EXPECT_THROW(ProcessSignals second, std::logic_error);
    // The refused one took nothing from the first.
    ::raise(SIGTERM);
    EXPECT_EQ(first.terminationSignal(), SIGTERM);
  }
  // Once the first has ended, another may own them.
  EXPECT_NO_THROW(ProcessSignals next);
}

// A stop ignored from the start (a login's) stays ignored and unblocked,
// through a child run too; a stop at its default is caught as before.
TEST(ProcessSignals, AStopIgnoredFromTheStartStaysIgnored) {
  const auto disposition = [] {
    struct sigaction now {};
    ::sigaction(SIGTSTP, nullptr, &now);
    return now.sa_handler;
  };
  const auto blocked = [] {
    sigset_t mask;
    ::sigprocmask(SIG_SETMASK, nullptr, &mask);
    return sigismember(&mask, SIGTSTP) == 1;
  };
  {
    testing::SignalActionGuard stop(SIGTSTP, SIG_IGN);
    ProcessSignals signals;
    EXPECT_TRUE(signals.stopsIgnored());
    EXPECT_EQ(disposition(), SIG_IGN);
    EXPECT_FALSE(blocked());
    {
      ProcessSignals::ChildRun run(signals);
      EXPECT_EQ(disposition(), SIG_IGN);
    }
    EXPECT_EQ(disposition(), SIG_IGN);
    ::raise(SIGTSTP);  // dropped: nothing stops, nothing is noted
    EXPECT_FALSE(signals.takeStop());
  }
  testing::SignalActionGuard stop(SIGTSTP, SIG_DFL);
  ProcessSignals signals;
  EXPECT_FALSE(signals.stopsIgnored());
  EXPECT_NE(disposition(), SIG_IGN);
  EXPECT_NE(disposition(), SIG_DFL);
  EXPECT_TRUE(blocked());
  {
    ProcessSignals::ChildRun run(signals);
    EXPECT_EQ(disposition(), SIG_DFL);
  }
}

// An owner made to ignore stops (a login's) ignores SIGTSTP itself, through
// a child run too, and puts back at its end what was there before.
TEST(ProcessSignals, AnOwnerThatIgnoresStopsSetsThemIgnoredForItsLife) {
  const auto disposition = [] {
    struct sigaction now {};
    ::sigaction(SIGTSTP, nullptr, &now);
    return now.sa_handler;
  };
  testing::SignalActionGuard stop(SIGTSTP, SIG_DFL);
  {
    ProcessSignals signals(true);
    EXPECT_TRUE(signals.stopsIgnored());
    EXPECT_EQ(disposition(), SIG_IGN);
    sigset_t mask;
    ::sigprocmask(SIG_SETMASK, nullptr, &mask);
    EXPECT_FALSE(sigismember(&mask, SIGTSTP));
    {
      ProcessSignals::ChildRun run(signals);
      EXPECT_EQ(disposition(), SIG_IGN);
    }
    ::raise(SIGTSTP);  // dropped: nothing stops, nothing is noted
    EXPECT_FALSE(signals.takeStop());
  }
  EXPECT_EQ(disposition(), SIG_DFL);
}

// What was there before (a handler, ignoring, the mask) is put back.
TEST(ProcessSignals, TheEndPutsBackWhatWasThereBefore) {
  testing::SignalActionGuard term(SIGTERM, someHandler);
  testing::SignalActionGuard hangup(SIGHUP, SIG_IGN);
  testing::SignalMaskGuard blocked({SIGWINCH, SIGUSR1});
  sigset_t maskBefore;
  ::sigprocmask(SIG_SETMASK, nullptr, &maskBefore);
  {
    ProcessSignals signals;
    {
      ProcessSignals::ChildRun child(signals);
      struct sigaction now {};
      ::sigaction(SIGINT, nullptr, &now);
      EXPECT_EQ(now.sa_handler, SIG_IGN);
    }
    struct sigaction now {};
    ::sigaction(SIGINT, nullptr, &now);
    EXPECT_NE(now.sa_handler, SIG_IGN);  // the owner's own again
    ::raise(SIGTERM);                    // pending at the end: taken, not delivered
  }
  struct sigaction now {};
  ::sigaction(SIGTERM, nullptr, &now);
  EXPECT_EQ(now.sa_handler, someHandler);
  ::sigaction(SIGHUP, nullptr, &now);
  EXPECT_EQ(now.sa_handler, SIG_IGN);
  sigset_t maskAfter;
  ::sigprocmask(SIG_SETMASK, nullptr, &maskAfter);
  for (int signal = 1; signal < 32; ++signal) {
    EXPECT_EQ(sigismember(&maskAfter, signal), sigismember(&maskBefore, signal)) << signal;
  }
  sigset_t pending;
  ::sigpending(&pending);
  EXPECT_FALSE(sigismember(&pending, SIGTERM));
}

// One rule: a termination counts whether it reached the handler (in a wait)
// or still waits, blocked, to be delivered, and once asked for it stays.
TEST(ProcessSignals, ATerminationCountsDeliveredOrPending) {
  for (const int signal : {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGPIPE}) {
    for (const bool delivered : {true, false}) {
      SCOPED_TRACE(std::to_string(signal) + (delivered ? " delivered" : " pending"));
      ProcessSignals signals;
      EXPECT_EQ(signals.terminationSignal(), 0);
      ::raise(signal);
      if (delivered) {
        EXPECT_EQ(signals.wait(-1, Clock::now() + std::chrono::seconds(5)), ProcessSignals::Wake::signal);
      }
      EXPECT_EQ(signals.terminationSignal(), signal);
      ::raise(SIGTERM);  // a later one changes nothing
      EXPECT_EQ(signals.terminationSignal(), signal);
    }
  }
}

// While a child runs, SIGTERM and SIGHUP wait even through a wait (the
// cursor query after the child), and are told all the same afterwards.
TEST(ProcessSignals, DuringAChildRunATerminationWaitsAndIsToldAfterwards) {
  ProcessSignals signals;
  {
    ProcessSignals::ChildRun child(signals);
    ::raise(SIGHUP);
    EXPECT_EQ(signals.wait(-1, Clock::now() + std::chrono::milliseconds(20)), ProcessSignals::Wake::timeout);
    EXPECT_EQ(signals.terminationSignal(), SIGHUP);
  }
  EXPECT_EQ(signals.terminationSignal(), SIGHUP);
}

// While a child runs, SIGINT and SIGQUIT are the child's: one that comes
// meanwhile, or one pending from just before, is thrown away. It is neither
// kept pending for the owner's handler nor told as a termination afterwards,
// and one after the child run counts again.
TEST(ProcessSignals, DuringAChildRunAnInterruptIsThrownAway) {
  for (const int signal : {SIGINT, SIGQUIT}) {
    for (const bool beforeTheRun : {false, true}) {
      SCOPED_TRACE(std::to_string(signal) + (beforeTheRun ? " just before the run" : " during the run"));
      ProcessSignals signals;
      if (beforeTheRun) ::raise(signal);  // blocked: pending
      {
        ProcessSignals::ChildRun child(signals);
        if (!beforeTheRun) ::raise(signal);
        sigset_t pending;
        ::sigpending(&pending);
        EXPECT_FALSE(sigismember(&pending, signal));
        EXPECT_EQ(signals.terminationSignal(), 0);
      }
      sigset_t pending;
      ::sigpending(&pending);
      EXPECT_FALSE(sigismember(&pending, signal));
      EXPECT_EQ(signals.wait(-1, Clock::now() + std::chrono::milliseconds(20)), ProcessSignals::Wake::timeout);
      EXPECT_EQ(signals.terminationSignal(), 0);
      ::raise(signal);
      EXPECT_EQ(signals.terminationSignal(), signal);
    }
  }
}

}  // namespace
}  // namespace svmenu
