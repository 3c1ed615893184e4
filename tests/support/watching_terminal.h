#pragma once
// A Terminal that passes every call on to another and shows a test the
// moments the others never see: each clear of the model, which no
// presentation shows when a second clear follows at once.
#include <functional>
#include <utility>

#include "console/terminal.h"

namespace svmenu::testing {

class WatchingTerminal final : public Terminal {
public:
  explicit WatchingTerminal(Terminal& inner) : inner_(inner) {}

  // Called with the screen just after every clearScreen.
  void watchClears(std::function<void(const Screen&)> watcher) { clearWatcher_ = std::move(watcher); }

  void present(const Screen& screen) override { inner_.present(screen); }
  std::string readKey(KeyWait wait) override { return inner_.readKey(wait); }
  void discardPendingKeys() override { inner_.discardPendingKeys(); }
  void bell() override { inner_.bell(); }
  bool interactive() const override { return inner_.interactive(); }
  void pause(std::chrono::milliseconds length) override { inner_.pause(length); }
  void handOver(const Screen& screen) override { inner_.handOver(screen); }
  void takeBack() override { inner_.takeBack(); }
  std::optional<Position> cursorPosition() override { return inner_.cursorPosition(); }
  void keepChildOutput() override { inner_.keepChildOutput(); }
  void cleared(const Screen& screen) override {
    if (clearWatcher_) clearWatcher_(screen);
    inner_.cleared(screen);
  }
  void finish(const Screen& screen) override { inner_.finish(screen); }

private:
  Terminal& inner_;
  std::function<void(const Screen&)> clearWatcher_;
};

}  // namespace svmenu::testing
