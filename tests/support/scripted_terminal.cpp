/*
 * Stands in for a terminal in memory: readKey hands out scripted keys, and calls are noted in one
 * event log so that their order can be checked afterwards. The screen last given to present,
 * handOver or finish is the one readKey records.
 */
#include "support/scripted_terminal.h"

#include <utility>

#include "base/program_end.h"

namespace svmenu::testing {

void ScriptedTerminal::present(const Screen& screen) {
  lastPresented_ = screen;
  events_.push_back("present");
}

std::string ScriptedTerminal::readKey(KeyWait wait) {
  // Recorded before looking for a key, so a poll that finds nothing and the end of the script add
  // a screen too.
  screensAtKeys_.push_back(lastPresented_);
  if (pending_.empty()) {
    if (wait == KeyWait::no) return "";
    events_.push_back("end of input");
    throw ProgramEnd{0};
  }
  std::string key = pending_.front();
  pending_.pop_front();
  events_.push_back("key:" + key);
  return key;
}

void ScriptedTerminal::discardPendingKeys() {
  pending_.clear();
  // Late batches are used up one per discard, oldest first.
  if (!late_.empty()) {
    pending_ = std::move(late_.front());
    late_.pop_front();
  }
  events_.push_back("discard");
}

void ScriptedTerminal::bell() {
  ++bells_;
  events_.push_back("bell");
}

void ScriptedTerminal::pause(std::chrono::milliseconds) { events_.push_back("pause"); }

void ScriptedTerminal::handOver(const Screen& screen) {
  lastPresented_ = screen;
  events_.push_back("handOver");
}

void ScriptedTerminal::takeBack() { events_.push_back("takeBack"); }

std::optional<Position> ScriptedTerminal::cursorPosition() {
  events_.push_back("cursorPosition");
  return childCursor_;
}

void ScriptedTerminal::keepChildOutput() { events_.push_back("keepChildOutput"); }

void ScriptedTerminal::finish(const Screen& screen) {
  lastPresented_ = screen;
  events_.push_back("finish");
}

}  // namespace svmenu::testing
