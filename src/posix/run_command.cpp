/*
 * Hands runInterpreter an object whose overrides look up the interpreter, start it as a child and
 * wait for it. The steps share state, so their order matters: start uses the path that
 * findInterpreter stored, startFailureDetail reads the error that a failed start kept, and wait
 * needs the child that a successful start left.
 */
#include "posix/run_command.h"

#include <sys/wait.h>

#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "dos/run_interpreter.h"
#include "posix/child_process.h"
#include "posix/start_failure.h"

namespace svmenu {

namespace {

// The status a shell would give for the wait status.
int exitStatusOf(int waitStatus) {
  if (WIFEXITED(waitStatus)) return WEXITSTATUS(waitStatus);
  // SIGKILL (9) gives 137 and SIGTERM (15) gives 143.
  if (WIFSIGNALED(waitStatus)) return 128 + WTERMSIG(waitStatus);
  return 0;
}

// The interpreter as a child process, under the process's signal owner.
class PosixInterpreterRun final : public InterpreterRun {
public:
  PosixInterpreterRun(ProcessSignals& signals, const JobInterpreter& interpreter,
                      const std::vector<std::string>& environment, int lockDescriptor)
      : signals_(signals), job_(interpreter), environment_(environment), lockDescriptor_(lockDescriptor) {}

  void findInterpreter() override { interpreter_ = job_.path(); }

  std::optional<int> terminationStatus() override {
    if (const int signal = signals_.terminationSignal()) return 128 + signal;
    return std::nullopt;
  }

  void whileChildRuns(const std::function<void()>& run) override {
    // The named object lives until run returns or throws; an unnamed temporary would be gone
    // before run was called.
    ProcessSignals::ChildRun childRun(signals_);
    run();
  }

  std::optional<StartFailure> start(std::string_view command) override {
    const std::vector<std::string> arguments{interpreter_, "/C", std::string(command)};
    ChildProcess::Started started =
        ChildProcess::start(interpreter_, arguments, environment_, {.stopsIgnored = signals_.stopsIgnored()},
                            lockDescriptor_);
    if (!started.child) {
      // Kept because startFailureDetail makes its text later, when errno may have changed.
      startError_ = started.error;
      return startFailureOf(started.error);
    }
    child_.emplace(std::move(*started.child));
    return std::nullopt;
  }

  std::string startFailureDetail() const override {
    return "the interpreter " + interpreter_ + " (" + job_.source() + "): " + std::strerror(startError_);
  }

  // Valid only after a start that returned nullopt: until then child_ is empty, and dereferencing
  // it is undefined.
  int wait() override { return exitStatusOf(child_->wait()); }

private:
  // The references must outlive this object; runCommand keeps it on its own stack, within its
  // arguments' lifetime.
  ProcessSignals& signals_;
  const JobInterpreter& job_;
  const std::vector<std::string>& environment_;
  const int lockDescriptor_;
  std::string interpreter_;
  int startError_ = 0;
  std::optional<ChildProcess> child_;
};

}  // namespace

int runCommand(Console& console, ProcessSignals& signals, std::string_view command,
               const JobInterpreter& interpreter, const std::vector<std::string>& environment, int lockDescriptor) {
  PosixInterpreterRun run(signals, interpreter, environment, lockDescriptor);
  return runInterpreter(console, run, command);
}

}  // namespace svmenu
