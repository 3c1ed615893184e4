#include "console/console.h"

#include <chrono>

namespace svmenu {

namespace {
// How long the fatal-error report stays before a key can dismiss it, so a key
// typed a moment before the failure does not hide the report at once.
constexpr std::chrono::milliseconds reportPause{500};
}  // namespace

void Console::clearScreen() {
  screen_.clear();
  if (clearWatcher_) clearWatcher_(screen_);
}

void Console::write(std::string_view text) {
  screen_.write(text, [this] { beep(); });
}

void Console::writeLine(std::string_view text) {
  screen_.writeLine(text, [this] { beep(); });
}

std::string Console::pollKey() {
  terminal_.present(screen_);
  return terminal_.readKey(KeyWait::no);
}

std::string Console::waitKey() {
#ifdef SVMENU_BUSY_WAIT
  // The benchmark's yardstick: the PC program's own loop, polling without a
  // pause until a key comes. Never built into the program itself.
  for (;;) {
    std::string key = pollKey();
    if (!key.empty()) return key;
  }
#else
  terminal_.present(screen_);
  return terminal_.readKey(KeyWait::yes);
#endif
}

void Console::beep() {
  terminal_.present(screen_);
  terminal_.bell();
}

void Console::endProgram(int status) { throw ProgramEnd{status}; }

Console::ChildTerminal::ChildTerminal(Console& console) : console_(console) {
  console_.screen_.settleCursor();
  console_.terminal_.handOver(console_.screen_);
}

Console::ChildTerminal::~ChildTerminal() {
  // The cursor position the command left becomes the console's cursor; on
  // row 25 a line end follows, as after a DOS program that ended there.
  if (const auto position = console_.terminal_.takeBack()) {
    console_.screen_.placeCursor(*position);
    if (position->row >= screenRows) console_.screen_.lineEnd();
  }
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
