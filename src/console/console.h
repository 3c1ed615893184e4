#pragma once
// The text console every screen draws through: an 80 x 25 screen model, the
// keyboard, the bell and the program's end. Operations change the model only;
// the Terminal behind the console shows it at the moments the program waits.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "base/fatal_error.h"
#include "base/program_end.h"
#include "console/screen.h"
#include "console/terminal.h"

namespace svmenu {

class Console {
public:
  explicit Console(Terminal& terminal) : terminal_(terminal) {}
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  void clearScreen();
  void setColors(int foreground, int background) { screen_.setColors(foreground, background); }
  void locate(int row, int column);
  void write(std::string_view text);
  void writeLine(std::string_view text);
  std::int16_t cursorColumn();

  // Never waits: "" when no key is pending, else the oldest pending key.
  std::string pollKey();
  // What polling again and again until a key comes gives, but waiting in the
  // operating system instead of spinning.
  std::string waitKey();
  // Drops every key that waits: typed ahead, or left unread by a child.
  void discardPendingKeys() { terminal_.discardPendingKeys(); }

  void beep();
  // Ends the program with the screen in view (throws ProgramEnd).
  [[noreturn]] void endProgram(int status = 0);

  // The terminal lent to a child process for the life of this object.
  class ChildTerminal {
  public:
    explicit ChildTerminal(Console& console);
    ~ChildTerminal();
    ChildTerminal(const ChildTerminal&) = delete;
    ChildTerminal& operator=(const ChildTerminal&) = delete;

  private:
    Console& console_;
  };
  ChildTerminal lendToChild() { return ChildTerminal(*this); }
  // After a child: what it left on the terminal stays in view until the next
  // key has been read; only what the model changes from now on is drawn.
  void keepChildOutput() { terminal_.keepChildOutput(); }

  // Writes the fatal-error report and, on a terminal, waits for a key.
  void reportFatalError(const FatalError& error);

  // Hands the terminal back at the end of the program.
  void finish();

  const Screen& screen() const { return screen_; }

private:
  // After a child the cursor is where the child left it, which only the
  // terminal knows. It is asked for when an operation needs the cursor or
  // shows the screen, and never when a clear comes first: the question
  // reads input, and keys typed ahead are for the next child too.
  void learnCursor();

  Terminal& terminal_;
  Screen screen_;
  bool cursorWithChild_ = false;
};

}  // namespace svmenu
