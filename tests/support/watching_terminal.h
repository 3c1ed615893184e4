#pragma once
// A Terminal that passes every call on to another and shows a test the
// moments the others never see: each clear of the model, which no
// presentation shows when a second clear follows at once.
#include <functional>
#include <utility>

#include "support/forwarding_terminal.h"

namespace svmenu::testing {

class WatchingTerminal final : public ForwardingTerminal {
public:
  using ForwardingTerminal::ForwardingTerminal;

  // Called with the screen just after every clearScreen.
  void watchClears(std::function<void(const Screen&)> watcher) { clearWatcher_ = std::move(watcher); }

  void cleared(const Screen& screen) override {
    if (clearWatcher_) clearWatcher_(screen);
    ForwardingTerminal::cleared(screen);
  }

private:
  std::function<void(const Screen&)> clearWatcher_;
};

}  // namespace svmenu::testing
