#include "console/console.h"

#include <chrono>

namespace svmenu {

namespace {
// How long the fatal-error report stays before a key can dismiss it, so a key
// typed a moment before the failure does not hide the report at once.
constexpr std::chrono::milliseconds reportPause{500};
}  // namespace

void Console::learnCursor() {
  if (!cursorWithChild_) return;
  cursorWithChild_ = false;
  // On row 25 a line end follows, as after a DOS program that ended there.
  if (const auto position = terminal_.cursorPosition()) {
    screen_.placeCursor(*position);
    if (position->row >= screenRows) screen_.lineEnd();
  }
}

void Console::clearScreen() {
  cursorWithChild_ = false;
  screen_.clear();
  terminal_.cleared(screen_);
}

// A line end at row 25 scrolls the screen, so even a move needs to know
// where the cursor was.
void Console::locate(int row, int column) {
  learnCursor();
  screen_.locate(row, column);
}

void Console::write(std::string_view text) {
  learnCursor();
  screen_.write(text, [this] { beep(); });
}

void Console::writeLine(std::string_view text) {
  learnCursor();
  screen_.writeLine(text, [this] { beep(); });
}

std::int16_t Console::cursorColumn() {
  learnCursor();
  return static_cast<std::int16_t>(screen_.cursorColumn());
}

std::string Console::pollKey() {
  learnCursor();
  terminal_.present(screen_);
  return terminal_.readKey(KeyWait::no);
}

std::string Console::waitKey() {
  learnCursor();
  terminal_.present(screen_);
  return terminal_.readKey(KeyWait::yes);
}

void Console::beep() {
  learnCursor();
  terminal_.present(screen_);
  terminal_.bell();
}

void Console::endProgram(int status) { throw ProgramEnd{status}; }

Console::ChildTerminal::ChildTerminal(Console& console) : console_(console) {
  console_.learnCursor();
  console_.screen_.settleCursor();
  console_.terminal_.handOver(console_.screen_);
}

// The cursor position the command left becomes the console's cursor, learnt
// when it is needed (see learnCursor).
Console::ChildTerminal::~ChildTerminal() {
  console_.terminal_.takeBack();
  console_.cursorWithChild_ = true;
}

void Console::finish() {
  learnCursor();
  terminal_.finish(screen_);
}

void Console::reportFatalError(const FatalError& error) {
  writeLine("");
  writeLine(reportLine(error));
  if (!terminal_.interactive()) return;
  writeLine("");
  write("Hit any key to return to system");
  terminal_.present(screen_);
  terminal_.pause(reportPause);
  terminal_.discardPendingKeys();
  waitKey();
  writeLine("");
}

}  // namespace svmenu
