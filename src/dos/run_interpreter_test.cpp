#include "dos/run_interpreter.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/fatal_error.h"
#include "base/program_end.h"
#include "dos/command_tail.h"
#include "support/forwarding_terminal.h"
#include "support/scripted_terminal.h"

namespace svmenu {
namespace {

using Events = std::vector<std::string>;

// The terminal's hand-over and take-back, in the one list of events.
class LoggingTerminal final : public testing::ForwardingTerminal {
public:
  LoggingTerminal(Terminal& inner, Events& events) : ForwardingTerminal(inner), events_(events) {}
  void handOver(const Screen& screen) override {
    events_.push_back("handOver");
    ForwardingTerminal::handOver(screen);
  }
  void takeBack() override {
    events_.push_back("takeBack");
    ForwardingTerminal::takeBack();
  }

private:
  Events& events_;
};

// A host's steps as a script: a termination asked for before the start or
// while the interpreter runs, a start that fails, the interpreter's status.
struct Script {
  bool terminatedBefore = false;
  bool terminatedWhileRunning = false;
  std::optional<StartFailure> failure = std::nullopt;
  int status = 0;
};

class ScriptedRun final : public InterpreterRun {
public:
  ScriptedRun(const Script& script, Events& events) : script_(script), events_(events) {}

  void findInterpreter() override { events_.push_back("find"); }
  std::optional<int> terminationStatus() override {
    events_.push_back("termination?");
    if (script_.terminatedBefore || (script_.terminatedWhileRunning && waited_)) return 143;
    return std::nullopt;
  }
  void whileChildRuns(const std::function<void()>& run) override {
    events_.push_back("childSignals");
    struct Back {
      Events& events;
      ~Back() { events.push_back("signalsBack"); }
    } back{events_};
    run();
  }
  std::optional<StartFailure> start(std::string_view command) override {
    events_.push_back("start " + std::string(command));
    return script_.failure;
  }
  int wait() override {
    events_.push_back("wait");
    waited_ = true;
    return script_.status;
  }

private:
  const Script& script_;
  Events& events_;
  bool waited_ = false;
};

// The steps in their order on every host: the signals are the child's from
// before the terminal is lent until after it is taken back, and a
// termination is looked at before anything starts and after the end.
TEST(RunInterpreter, EveryHostTakesTheSameStepsInTheSameOrder) {
  const Events lent{"childSignals", "handOver", "start BACKUP", "wait", "takeBack", "signalsBack"};
  struct Case {
    const char* name;
    Script script;
    Events events;
    // The outcome: the status returned, or the ProgramEnd's, or the
    // FatalError's message and place.
    std::optional<int> returned;
    std::optional<ProgramEnd> ended;
    std::optional<ErrorMessage> message;
  };
  Events ranToTheEnd{"find", "termination?"};
  ranToTheEnd.insert(ranToTheEnd.end(), lent.begin(), lent.end());
  ranToTheEnd.push_back("termination?");
  const Case cases[] = {
      {"ends with its status", {.status = 3}, ranToTheEnd, 3, std::nullopt, std::nullopt},
      {"a termination asked for before", {.terminatedBefore = true}, {"find", "termination?"}, std::nullopt,
       ProgramEnd{143}, std::nullopt},
      {"a termination asked for while it ran", {.terminatedWhileRunning = true, .status = 3}, ranToTheEnd,
       std::nullopt, ProgramEnd{143, 3}, std::nullopt},
      {"no memory to start it",
       {.failure = StartFailure::shortage},
       {"find", "termination?", "childSignals", "handOver", "start BACKUP", "takeBack", "signalsBack"},
       std::nullopt, std::nullopt, ErrorMessage::outOfMemory},
      {"it cannot be started",
       {.failure = StartFailure::other},
       {"find", "termination?", "childSignals", "handOver", "start BACKUP", "takeBack", "signalsBack"},
       std::nullopt, std::nullopt, ErrorMessage::illegalFunctionCall},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Events events;
    testing::ScriptedTerminal scripted;
    LoggingTerminal terminal(scripted, events);
    Console console(terminal);
    ScriptedRun run(c.script, events);
    try {
      const int status = runInterpreter(console, run, "BACKUP");
      EXPECT_EQ(std::optional<int>(status), c.returned);
    } catch (const ProgramEnd& end) {
      ASSERT_TRUE(c.ended.has_value()) << "ended with " << end.status;
      EXPECT_EQ(end.status, c.ended->status);
      EXPECT_EQ(end.commandStatus, c.ended->commandStatus);
    } catch (const FatalError& error) {
      ASSERT_TRUE(c.message.has_value()) << error.what();
      EXPECT_EQ(error.message(), *c.message);
      EXPECT_EQ(error.place(), Place::startInterpreter);
    }
    EXPECT_EQ(events, c.events);
  }
}

// A command that does not fit a command tail is refused before anything
// else, the interpreter not even looked for.
TEST(RunInterpreter, ACommandLongerThanACommandTailIsRefusedFirst) {
  Events events;
  testing::ScriptedTerminal scripted;
  LoggingTerminal terminal(scripted, events);
  Console console(terminal);
  const Script script{.terminatedBefore = true};
  ScriptedRun run(script, events);
  try {
    runInterpreter(console, run, std::string(longestCommand + 1, 'A'));
    ADD_FAILURE() << "it ran";
  } catch (const FatalError& error) {
    EXPECT_EQ(error.message(), ErrorMessage::illegalFunctionCall);
    EXPECT_EQ(error.place(), Place::commandTail);
  }
  EXPECT_TRUE(events.empty());
}

}  // namespace
}  // namespace svmenu
