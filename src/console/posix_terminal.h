/*
 * Declares a terminal whose POSIX state sits behind a pointer, sparing includers termios; handOver
 * and takeBack bracket a child's use of it.
 */
#pragma once
// The real terminal behind the console: standard output and standard input.
#include <memory>

#include "console/terminal.h"

namespace svmenu {

class PosixTerminal final : public Terminal {
public:
  PosixTerminal();
  ~PosixTerminal() override;
  PosixTerminal(const PosixTerminal&) = delete;
  PosixTerminal& operator=(const PosixTerminal&) = delete;

  void present(const Screen& screen) override;
  std::string readKey(KeyWait wait) override;
  void discardPendingKeys() override;
  void bell() override;
  bool interactive() const override;
  void pause(std::chrono::milliseconds length) override;
  void handOver(const Screen& screen) override;
  std::optional<Position> takeBack() override;
  void finish(const Screen& screen) override;

private:
  // Complete only in the .cpp, so the destructor, which deletes it, must be defined there.
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace svmenu
