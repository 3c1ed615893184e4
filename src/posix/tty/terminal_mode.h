#pragma once
// The keyboard terminal's mode: the user's own, saved when the program starts
// and put back exactly, and the raw mode the menu reads its keys in.
#include <termios.h>

namespace svmenu {

// The user's mode with echo, canonical input, signal keys, flow control and
// CR/NL translation off and reads of one byte at a time. Output processing is
// left as it was: the presenter positions every cell itself, and a message
// on standard error still starts its lines in column 1.
termios rawModeOf(const termios& mode);

class TerminalMode {
public:
  // Saves the mode of fd when it is a terminal; otherwise does nothing at all.
  explicit TerminalMode(int fd);
  ~TerminalMode();
  TerminalMode(const TerminalMode&) = delete;
  TerminalMode& operator=(const TerminalMode&) = delete;

  bool isTerminal() const { return terminal_; }
  const termios& saved() const { return saved_; }

  // Both wait for output already written to reach the terminal, and neither
  // discards input, so keys typed ahead stay queued.
  void enterRaw();
  void restore();

private:
  int fd_;
  bool terminal_ = false;
  bool raw_ = false;
  termios saved_{};
};

}  // namespace svmenu
