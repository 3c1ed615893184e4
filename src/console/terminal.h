#pragma once
// The seam between the console's model and the device that shows it.
//
// Console (console.h) keeps the screen model and calls a Terminal only at the
// program's waiting points: before a key is awaited, before a child starts,
// before a bell, before the fatal-error pause and at the end. Each platform
// has its own: on POSIX the terminal (posix/tty/posix_terminal.h) turns the
// model into escape sequences (ansi/) and reads the keyboard; tests use a
// scripted stand-in. Only a program's entry file knows which one is behind a
// Console.
#include <chrono>
#include <optional>
#include <string>

#include "console/screen.h"

namespace svmenu {

enum class KeyWait { no, yes };

class Terminal {
public:
  virtual ~Terminal() = default;

  // Brings the display up to date with the model.
  virtual void present(const Screen& screen) = 0;

  // The oldest pending key: one character, or two (code 0 and a PC scan code)
  // for an extended key. With KeyWait::no, "" when no key is pending; with
  // KeyWait::yes, waits (without spinning) until there is one. At the end of
  // redirected input, or when a terminating signal arrives, throws ProgramEnd.
  virtual std::string readKey(KeyWait wait) = 0;

  // Drops every key that is pending now.
  virtual void discardPendingKeys() = 0;

  // One bell, after the screen has been presented. Bells are paced
  // (bell_pacing.h): one asked for too soon after the last is owed, and
  // sounds while readKey or pause waits; a key that readKey returns first,
  // handOver and finish drop it. So the program never waits for a bell.
  virtual void bell() = 0;

  // True when standard input and standard output are both terminals.
  virtual bool interactive() const = 0;

  // A short pause with the screen in view (the fatal-error report's).
  virtual void pause(std::chrono::milliseconds length) = 0;

  // Gives the terminal to a child process: the screen presented, the mode the
  // user had before the program started, the cursor shown at the model's
  // cursor in the model's current colours.
  virtual void handOver(const Screen& screen) = 0;

  // Takes the terminal back after the child: the program's own mode, the
  // cursor hidden, the terminal's contents treated as unknown. Reads no
  // input: keys typed ahead stay where they are, for the next key asked for
  // or the next child.
  virtual void takeBack() = 0;

  // Where the terminal's cursor stands now (after a child: where the child
  // left it), when the terminal tells it. Asking means reading input until
  // the answer comes, or a short while; keys read meanwhile stay queued.
  virtual std::optional<Position> cursorPosition() = 0;

  // Called after takeBack: what the child left on the terminal stays in view
  // until the next key has been read. Until then the terminal is taken to
  // show the screen it was handed over with, so a presentation draws only the
  // model's changes since (a line under the child's output, say) and nothing
  // else is repainted. A terminal that shows nothing of a child keeps nothing.
  virtual void keepChildOutput() {}

  // The model has just been cleared (clearScreen). Nothing need be shown:
  // two clears begin each pass of the menu and the second covers the first
  // at once, so a presentation never shows the first.
  virtual void cleared(const Screen&) {}

  // The end of the program: the screen left in view, colours reset for what
  // follows, the cursor shown where the program left it, the mode restored.
  // Safe to call more than once.
  virtual void finish(const Screen& screen) = 0;
};

}  // namespace svmenu
