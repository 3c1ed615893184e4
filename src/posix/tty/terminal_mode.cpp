/*
 * Reads the terminal's settings once, derives raw mode from that copy and writes the copy back, at
 * the latest on destruction.
 */
#include "posix/tty/terminal_mode.h"

#include <unistd.h>

#include <cerrno>

namespace svmenu {

namespace {

void setMode(int fd, const termios& mode) {
  // A signal during the drain wait fails the call with EINTR, so it is tried again.
  while (::tcsetattr(fd, TCSADRAIN, &mode) != 0 && errno == EINTR) {
  }
}

}  // namespace

termios rawModeOf(const termios& mode) {
  termios raw = mode;
  raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  // A blocking read waits for one byte, without a timeout.
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  return raw;
}

TerminalMode::TerminalMode(int fd) : fd_(fd) { terminal_ = ::tcgetattr(fd, &saved_) == 0; }

TerminalMode::~TerminalMode() { restore(); }

void TerminalMode::enterRaw() {
  if (!terminal_) return;
  setMode(fd_, rawModeOf(saved_));
  raw_ = true;
}

void TerminalMode::restore() {
  // A repeated call, or the destructor after one, writes nothing.
  if (!terminal_ || !raw_) return;
  setMode(fd_, saved_);
  raw_ = false;
}

}  // namespace svmenu
