#pragma once
// The real terminal behind the console: the screen goes to standard output,
// keys come from standard input.
//
// On a terminal the keyboard is read in raw mode, byte by byte through the
// key decoder, with bracketed paste on and the cursor hidden; the user's mode
// is restored at the end, for a child, while suspended and after a fault.
// From anything else (a pipe, a file) each byte is a key, and its end ends the
// program with status 0. Frames are written to standard output whatever it is;
// questions to the terminal (the cursor position) are asked only when both
// standard input and standard output are terminals. The key strings of the
// terminal's terminfo entry ($TERM) are read once, at the start, for the key
// decoder.
//
// Signals (see process_signals.h): SIGTERM, SIGHUP, SIGINT, SIGQUIT and SIGPIPE
// end the program with status 128 + the signal, thrown as ProgramEnd out of
// the wait for a key (looked at on every pass, so that input that never runs
// dry cannot hold them off); SIGTSTP restores the terminal and stops, and the
// resume takes it back and repaints; SIGWINCH repaints at the new size.
//
// The second of two bells sounds a quarter of a second after the first
// (console/bell_pacing.h): the wait for a key wakes for it, and a key that
// comes first drops it.
//
// While the terminal is smaller than the screen it shows a notice to enlarge
// it instead, and no key acts: keys are read and dropped, and when the
// picture comes back all input that waits is thrown away, so only keys typed
// with the menu in view count (console/enlarge_notice.h).
#include <memory>

#include "console/terminal.h"
#include "posix/process_signals.h"
#include "posix/tty/terminfo.h"

namespace svmenu {

// When standard output is a terminal whose features (read from its terminfo
// entry, terminfo.h) say it cannot put
// the cursor at a cell (TERM=dumb, as in an editor's shell buffer), the
// screen cannot be shown there: writes a one-line reason to standard error
// and returns true, having touched neither the terminal's mode nor its
// screen; the caller ends with status 1. False for every other terminal,
// one of an unknown or unset type included, and for output that is no
// terminal.
bool refuseTerminalWithoutCursorMoves(const TerminalFeatures& features);

class PosixTerminal final : public Terminal {
public:
  // The terminal as `description` tells it ($TERM's entry unless told),
  // under the process's signal owner. The owner is made before the terminal
  // and outlives it, so the signals are blocked before the terminal's mode
  // changes and given back only after it is restored.
  explicit PosixTerminal(ProcessSignals& signals, const TerminalDescription& description = describeTerminal());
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
  void takeBack() override;
  std::optional<Position> cursorPosition() override;
  void keepChildOutput() override;
  void finish(const Screen& screen) override;

private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace svmenu
