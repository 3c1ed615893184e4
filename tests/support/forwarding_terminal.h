#pragma once
// A Terminal that passes every call on to another: the base of the test and
// benchmark terminals that watch or change one or two calls and leave the
// rest as they are.
#include "console/terminal.h"

namespace svmenu::testing {

class ForwardingTerminal : public Terminal {
public:
  explicit ForwardingTerminal(Terminal& inner) : inner_(inner) {}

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
  void cleared(const Screen& screen) override { inner_.cleared(screen); }
  void finish(const Screen& screen) override { inner_.finish(screen); }

protected:
  Terminal& inner() { return inner_; }

private:
  Terminal& inner_;
};

}  // namespace svmenu::testing
