// First cut of the terminal: a full repaint at each presentation, one byte
// per key. To be replaced by the diffing presenter and the key decoder.
#include "console/posix_terminal.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <thread>

#include "console/program_end.h"

namespace svmenu {

// `saved` is meaningful only while `raw` is true, so each restore of the mode tests `raw` first.
struct PosixTerminal::State {
  bool inputIsTerminal = false;
  bool outputIsTerminal = false;
  bool raw = false;
  termios saved{};
};

namespace {

// A write may take only part of the bytes, so the loop goes on from `done`. An interrupted write
// is tried again; other errors drop the rest silently.
void writeAll(const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      return;
    }
    done += static_cast<std::size_t>(n);
  }
}

// PC colour numbers have blue as bit 0 and red as bit 2, ANSI the other way round: PC 1 (blue)
// becomes 4 and PC 4 (red) becomes 1.
constexpr int ansiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

std::string frame(const Screen& screen) {
  std::string out = "\x1b[?25l\x1b[H";
  // Equals no attribute, so the first cell always sends its colours.
  int pen = -1;
  for (int r = 1; r <= screenRows; ++r) {
    // Each row is addressed outright, so the picture does not depend on how the terminal wraps
    // after the last column.
    out += "\x1b[" + std::to_string(r) + ";1H";
    for (int c = 1; c <= screenColumns; ++c) {
      const Cell& cell = screen.cell(r, c);
      if (cell.attribute != pen) {
        pen = cell.attribute;
        const int fg = foregroundOf(cell.attribute);
        // The leading 0 resets blink from the cell before. Foreground 14 on background 1 gives 90
        // + 3 and 40 + 4, hence "0;93;44m".
        out += "\x1b[0;" + std::to_string((fg >= 8 ? 90 : 30) + ansiColour[fg & 7]) + ";" +
               std::to_string(40 + ansiColour[backgroundOf(cell.attribute)]) +
               (blinks(cell.attribute) ? ";5m" : "m");
      }
      const char g = static_cast<char>(cell.glyph);
      out += (cell.glyph >= 32 && cell.glyph < 127) ? g : '#';
    }
  }
  const Position at = screen.cursor();
  out += "\x1b[" + std::to_string(at.row) + ";" + std::to_string(at.column) + "H";
  return out;
}

}  // namespace

PosixTerminal::PosixTerminal() : state_(std::make_unique<State>()) {
  state_->inputIsTerminal = ::isatty(STDIN_FILENO) == 1;
  state_->outputIsTerminal = ::isatty(STDOUT_FILENO) == 1;
  if (state_->inputIsTerminal && ::tcgetattr(STDIN_FILENO, &state_->saved) == 0) {
    termios raw = state_->saved;
    ::cfmakeraw(&raw);
    // cfmakeraw turns output processing off; this keeps it on, so a newline still returns to the
    // first column where the user's mode does that.
    raw.c_oflag |= OPOST;
    state_->raw = ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &raw) == 0;
  }
}

PosixTerminal::~PosixTerminal() {
  if (state_->raw) ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &state_->saved);
}

void PosixTerminal::present(const Screen& screen) { writeAll(frame(screen)); }

// An empty string means no key was waiting or poll failed. End of input throws ProgramEnd instead,
// so a caller looping for keys cannot spin on a closed input.
std::string PosixTerminal::readKey(KeyWait wait) {
  pollfd fd{STDIN_FILENO, POLLIN, 0};
  for (;;) {
    const int ready = ::poll(&fd, 1, wait == KeyWait::yes ? -1 : 0);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return "";
    char byte;
    const ssize_t n = ::read(STDIN_FILENO, &byte, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw ProgramEnd{0};
    return std::string(1, byte);
  }
}

void PosixTerminal::discardPendingKeys() {
  if (state_->inputIsTerminal) ::tcflush(STDIN_FILENO, TCIFLUSH);
}

void PosixTerminal::bell() { writeAll("\a"); }

bool PosixTerminal::interactive() const { return state_->inputIsTerminal && state_->outputIsTerminal; }

void PosixTerminal::pause(std::chrono::milliseconds length) { std::this_thread::sleep_for(length); }

void PosixTerminal::handOver(const Screen& screen) {
  present(screen);
  writeAll("\x1b[?25h");
  // TCSADRAIN lets the output finish first and, unlike TCSAFLUSH, leaves typed-ahead keys for the
  // child.
  if (state_->raw) ::tcsetattr(STDIN_FILENO, TCSADRAIN, &state_->saved);
}

std::optional<Position> PosixTerminal::takeBack() {
  if (state_->raw) {
    termios raw = state_->saved;
    ::cfmakeraw(&raw);
    raw.c_oflag |= OPOST;
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &raw);
  }
  writeAll("\x1b[?25l");
  return std::nullopt;
}

void PosixTerminal::finish(const Screen& screen) {
  present(screen);
  writeAll("\x1b[0m\x1b[?25h");
  if (state_->raw) ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &state_->saved);
  // Keeps the destructor from restoring the mode a second time.
  state_->raw = false;
}

}  // namespace svmenu
