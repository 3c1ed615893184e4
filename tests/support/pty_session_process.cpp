// PtySession's child as a process: its end, its signals, its job-control
// stops, the terminal's size, and the terminal's mode read and compared.
#include <sys/ioctl.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

#include "support/pty_session.h"
#include "support/pty_session_shared.h"

namespace svmenu::testing {

using pty::Clock;
using pty::fail;

// Most of these calls look at what the reader thread left in Shared, under its mutex: waitForExit
// sleeps on the condition variable, the getters look once, and signals go out only while the child
// is unreaped and its pid therefore still its own. A stop is found by polling /proc instead. Size
// and mode go through the pty's master, which the session keeps open after the child's end.
std::optional<int> PtySession::waitForExit(std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  std::unique_lock lock(shared_->mutex);
  if (!shared_->changed.wait_until(lock, deadline, [this] { return shared_->reaped; })) return std::nullopt;
  // The last bytes may still be on their way through the pty; a descendant
  // that keeps the terminal open is given a moment only.
  const auto drained = std::min(deadline, Clock::now() + std::chrono::milliseconds(500));
  // The result is ignored, since the status is known either way. The caller's deadline still caps
  // it: with 10 s allowed and an exit after 9.8 s, only 200 ms remain.
  shared_->changed.wait_until(lock, drained, [this] { return shared_->outputEnded; });
  return shared_->status;
}

std::optional<int> PtySession::exitStatus() const {
  const std::lock_guard lock(shared_->mutex);
  if (!shared_->reaped) return std::nullopt;
  return shared_->status;
}

bool PtySession::running() const {
  const std::lock_guard lock(shared_->mutex);
  return !shared_->reaped;
}

std::optional<rusage> PtySession::usage() const {
  const std::lock_guard lock(shared_->mutex);
  if (!shared_->reaped) return std::nullopt;
  return shared_->usage;
}

std::optional<PtySession::Clock::time_point> PtySession::exitedAt() const {
  const std::lock_guard lock(shared_->mutex);
  if (!shared_->reaped) return std::nullopt;
  return shared_->exitedAt;
}

void PtySession::signal(int number) {
  const std::lock_guard lock(shared_->mutex);
  if (!shared_->reaped) ::kill(pid_, number);
}

void PtySession::signalGroup(int number) {
  const std::lock_guard lock(shared_->mutex);
  // The negative pid addresses the group the child has led since its start.
  if (!shared_->reaped) ::kill(-pid_, number);
}

bool PtySession::waitUntilStopped(std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  const std::string statPath = "/proc/" + std::to_string(pid_) + "/stat";
  for (;;) {
    {
      // Held while /proc is read, together with the reaped check, so the entry is still the
      // child's.
      const std::lock_guard lock(shared_->mutex);
      if (shared_->reaped) return false;
      std::ifstream stat(statPath);
      std::string line;
      std::getline(stat, line);
      // The state follows the command name, which is in parentheses and may
      // itself hold blanks and parentheses.
      const std::size_t close = line.rfind(')');
      // In "42 (a) b) T 1" the last parenthesis is at 8, so the state is at 10, past one blank.
      if (close != std::string::npos && close + 2 < line.size()) {
        const char state = line[close + 2];
        // 'T' is a job-control stop, 't' a stop under a tracer.
        if (state == 'T' || state == 't') return true;
      }
    }
    // Checked after the look, so even a zero timeout looks once.
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

void PtySession::resize(int rows, int columns) {
  {
    const std::lock_guard lock(shared_->mutex);
    // Done before the ioctl, so what the program redraws on SIGWINCH meets an emulator of the new
    // size.
    shared_->emulator.resize(rows, columns);
  }
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  if (::ioctl(shared_->master.get(), TIOCSWINSZ, &size) < 0) fail("TIOCSWINSZ");
  // signal() takes the mutex itself, so the block above must have released it.
  if (!controllingTerminal_) signal(SIGWINCH);
}

std::optional<termios> PtySession::mode() const {
  termios now{};
  if (::tcgetattr(shared_->master.get(), &now) < 0) return std::nullopt;
  return now;
}

bool sameMode(const termios& a, const termios& b) {
  // Compared field by field, as the struct may hold padding and members that do not count here.
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
         std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 && ::cfgetispeed(&a) == ::cfgetispeed(&b) &&
         ::cfgetospeed(&a) == ::cfgetospeed(&b);
}

std::string describeMode(const termios& mode) {
  // Large enough: four 32-bit values in octal take at most 12 characters each, and the words about
  // 30.
  char text[96];
  std::snprintf(text, sizeof text, "iflag %#o oflag %#o cflag %#o lflag %#o cc", static_cast<unsigned>(mode.c_iflag),
                static_cast<unsigned>(mode.c_oflag), static_cast<unsigned>(mode.c_cflag),
                static_cast<unsigned>(mode.c_lflag));
  std::string out = text;
  for (const cc_t c : mode.c_cc) {
    out += ' ';
    // Printed as numbers, since many control characters are unprintable.
    out += std::to_string(c);
  }
  return out;
}

}  // namespace svmenu::testing
