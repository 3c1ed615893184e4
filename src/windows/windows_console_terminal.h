#pragma once
// The Terminal on the Windows console: the 80 x 25 model drawn into the
// console's screen buffer cell by cell, the keys read as console key events.
//
// - The picture goes to the top-left corner of the console window with
//   WriteConsoleOutputW: each cell's code page 437 byte as its Unicode
//   character, its PC attribute as the console attribute. The two use the
//   same bits for the colours; the console cannot blink, and its attribute
//   bit 7 would brighten the background instead, so blink is dropped and the
//   colour kept (the blinking white prompt marker shows white). No VT
//   sequence is written: drawing and the console's own cursor stay in step.
// - Only the rows that changed since the last presentation are written; after
//   a child, a resize or the notice, everything is.
// - A window smaller than 80 x 25 shows the enlarge notice instead (the same
//   text as on a POSIX terminal); the picture comes back when the window is
//   large enough again. The console reports a new buffer size as an event; a
//   window that shrinks inside a larger buffer sends none, so while the notice
//   is up the window is looked at every quarter of a second.
//   No key acts while the notice is up: each is read and dropped, and when
//   the picture comes back the console's input buffer is emptied, so only
//   keys pressed with the menu in view count (console/enlarge_notice.h).
// - The cursor is hidden while the menu waits, shown to a child and at the
//   end. The buffer's and the window's sizes are never changed; at the end
//   the closing screen stays in view with the user's colours set for what
//   follows and the console's modes as they were.
// - Keys: the input is put in raw mode (no line editing, no echo, processed
//   input off, so Ctrl+C is a key the menu ignores), and a control handler
//   ignores Ctrl+C and Ctrl+Break for the menu, also while a child runs, as
//   system(3) does; the child gets the console in the user's own mode and
//   handles them itself. One input event is taken at a time and only as many
//   as the next key needs: keys typed ahead stay in the console's buffer for
//   the job. How an event becomes a key: console_key_mapping.h.
// - The second of two bells sounds a quarter of a second after the first
//   (console/bell_pacing.h): the wait for console input wakes for it, and a
//   key that comes first drops it.
// - Redirected standard input is read one byte per key; its end ends the
//   program with status 0. With standard output not a console there is no
//   picture (only the bell is written).
#include <memory>

#include "console/terminal.h"

namespace svmenu {

class WindowsConsoleTerminal final : public Terminal {
public:
  WindowsConsoleTerminal();
  ~WindowsConsoleTerminal() override;
  WindowsConsoleTerminal(const WindowsConsoleTerminal&) = delete;
  WindowsConsoleTerminal& operator=(const WindowsConsoleTerminal&) = delete;

  void present(const Screen& screen) override;
  std::string readKey(KeyWait wait) override;
  void discardPendingKeys() override;
  void bell() override;
  bool interactive() const override;
  void pause(std::chrono::milliseconds length) override;
  void handOver(const Screen& screen) override;
  void takeBack() override;
  std::optional<Position> cursorPosition() override;
  void keepChildOutput() override;
  void finish(const Screen& screen) override;

  struct State;

private:
  std::unique_ptr<State> state_;
};

}  // namespace svmenu
