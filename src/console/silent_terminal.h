#pragma once
// The terminal of a run without a screen (svmenu --job): it shows nothing,
// sounds no bell and lends nothing to a child, which simply inherits the
// program's standard input, output and error as they are. No key is ever
// asked of it.
#include <chrono>
#include <optional>
#include <string>

#include "console/terminal.h"

namespace svmenu {

class SilentTerminal final : public Terminal {
public:
  void present(const Screen&) override {}
  // A run without a screen never waits for a key: asking is a fault of the
  // program (std::logic_error), never a key read from standard input, which
  // belongs to the commands.
  std::string readKey(KeyWait wait) override;
  void discardPendingKeys() override {}
  void bell() override {}
  bool interactive() const override { return false; }
  void pause(std::chrono::milliseconds) override {}
  void handOver(const Screen&) override {}
  void takeBack() override {}
  std::optional<Position> cursorPosition() override { return std::nullopt; }
  void finish(const Screen&) override {}
};

}  // namespace svmenu
