// What PtySession shows: waits on the emulator's screen, looks at it with
// the reader held off, and the raw output with its chunks.
#include <algorithm>
#include <cstddef>
#include <string>

#include "support/pty_session.h"
#include "support/pty_session_shared.h"

namespace svmenu::testing {

using pty::Clock;

// Returns early when the output has ended, since no later byte can then change the screen. The
// condition runs with the shared mutex held, so it must look only at the terminal it is given:
// calling a locking method of this session from it would deadlock.
bool PtySession::waitUntil(const Condition& condition, std::chrono::milliseconds timeout) {
  std::unique_lock lock(shared_->mutex);
  shared_->changed.wait_for(lock, timeout, [&] { return condition(shared_->emulator) || shared_->outputEnded; });
  // Asked again because the wait also ends on a timeout or on ended output; a last write that
  // satisfies the condition still counts as success.
  return condition(shared_->emulator);
}

bool PtySession::waitForText(int row, std::string_view text, std::chrono::milliseconds timeout) {
  return waitUntil(rowShows(row, text), timeout);
}

// Silence is measured from the last chunk, or from the start while there is none, so time that
// passed before the call counts too.
bool PtySession::waitUntilQuiet(std::chrono::milliseconds quiet, std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  std::unique_lock lock(shared_->mutex);
  for (;;) {
    const auto last = shared_->chunks.empty() ? startedAt_ : shared_->chunks.back().at;
    const auto now = Clock::now();
    // Tested before the deadline, so a screen already quiet long enough succeeds even with a
    // timeout of zero.
    if (now - last >= quiet) return true;
    if (now >= deadline) return false;
    // Sleeps only for what is missing: with 50 ms asked and the last chunk 30 ms old, about 20 ms.
    // A wake-up for any reason goes round the loop, where a new chunk moves the end of the wait.
    shared_->changed.wait_until(lock, std::min(last + quiet, deadline));
  }
}

// The reader cannot feed the emulator until `look` returns, so several queries in it see one and
// the same screen.
void PtySession::inspect(const std::function<void(const EmulatedTerminal&)>& look) const {
  const std::lock_guard lock(shared_->mutex);
  look(shared_->emulator);
}

std::string PtySession::rowText(int row) const {
  const std::lock_guard lock(shared_->mutex);
  return shared_->emulator.rowText(row);
}

TerminalCell PtySession::cell(int row, int column) const {
  const std::lock_guard lock(shared_->mutex);
  return shared_->emulator.cell(row, column);
}

Position PtySession::cursor() const {
  const std::lock_guard lock(shared_->mutex);
  return shared_->emulator.cursor();
}

bool PtySession::cursorVisible() const {
  const std::lock_guard lock(shared_->mutex);
  return shared_->emulator.cursorVisible();
}

int PtySession::bells() const {
  const std::lock_guard lock(shared_->mutex);
  return shared_->emulator.bells();
}

std::vector<PtySession::Clock::time_point> PtySession::bellTimes() const {
  const std::lock_guard lock(shared_->mutex);
  return shared_->emulator.bellTimes();
}

std::string PtySession::screenText() const {
  const std::lock_guard lock(shared_->mutex);
  std::string text;
  for (int row = 1; row <= shared_->emulator.rows(); ++row) {
    if (row < 10) text += ' ';
    text += std::to_string(row);
    text += '|';
    // Asks the emulator directly: this class's own rowText would lock the mutex a second time.
    text += shared_->emulator.rowText(row);
    text += "|\n";
  }
  return text;
}

std::string PtySession::differences(const Screen& model, int rows) const {
  const std::lock_guard lock(shared_->mutex);
  // Qualified because the member of the same name would hide the free function.
  return testing::differences(shared_->emulator, model, rows);
}

OutputMark PtySession::mark() const {
  const std::lock_guard lock(shared_->mutex);
  return OutputMark{shared_->received, shared_->chunks.size()};
}

std::string PtySession::output() const {
  const std::lock_guard lock(shared_->mutex);
  return shared_->output;
}

std::size_t PtySession::outputSize() const {
  const std::lock_guard lock(shared_->mutex);
  return shared_->received;
}

// A mark counts every received byte while `output` may stop at its limit. With 100 bytes kept and
// a mark at 120 there is nothing to give, and substr would throw.
std::string PtySession::outputSince(OutputMark mark) const {
  const std::lock_guard lock(shared_->mutex);
  return mark.bytes < shared_->output.size() ? shared_->output.substr(mark.bytes) : std::string();
}

std::vector<OutputChunk> PtySession::chunksSince(OutputMark mark) const {
  const std::lock_guard lock(shared_->mutex);
  if (mark.chunks >= shared_->chunks.size()) return {};
  return {shared_->chunks.begin() + static_cast<std::ptrdiff_t>(mark.chunks), shared_->chunks.end()};
}

PtySession::Condition rowShows(int row, std::string_view text) {
  // Keeps its own copy of the text, as the condition can outlive the caller's view.
  return [row, wanted = std::string(text)](const EmulatedTerminal& terminal) {
    return row >= 1 && row <= terminal.rows() && terminal.rowText(row).find(wanted) != std::string::npos;
  };
}

PtySession::Condition anyRowShows(std::string_view text) {
  return [wanted = std::string(text)](const EmulatedTerminal& terminal) {
    for (int row = 1; row <= terminal.rows(); ++row) {
      if (terminal.rowText(row).find(wanted) != std::string::npos) return true;
    }
    return false;
  };
}

}  // namespace svmenu::testing
