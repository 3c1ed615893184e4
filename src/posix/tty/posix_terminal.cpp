#include "posix/tty/posix_terminal.h"

#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <deque>
#include <string_view>
#include <utility>

#include "ansi/control_sequences.h"
#include "ansi/glyphs.h"
#include "ansi/key_decoder.h"
#include "ansi/presenter.h"
#include "base/escaped_text.h"
#include "base/program_end.h"
#include "console/bell_pacing.h"
#include "console/enlarge_notice.h"
#include "posix/output.h"
#include "posix/tty/fault_guard.h"
#include "posix/tty/locale_glyphs.h"
#include "posix/tty/terminal_mode.h"
#include "posix/tty/terminal_size.h"

namespace svmenu {

namespace {

using Clock = std::chrono::steady_clock;
using Wake = ProcessSignals::Wake;

// How long cursorPosition waits for the terminal to say where the cursor is
// (where a child left it). A terminal that answers does so in a few milliseconds; one that
// never answers must not hold the menu up.
constexpr std::chrono::milliseconds cursorReportWait{200};


void send(std::string_view bytes) { writeAll(STDOUT_FILENO, bytes); }

// The area the presenter draws in: the terminal when it holds the screen,
// else (no size known, or the notice shown) the 80 x 25 screen itself.
TerminalSize presentedArea(const std::optional<TerminalSize>& size) {
  return size && holdsScreen(*size) ? *size : TerminalSize{screenRows, screenColumns};
}

}  // namespace

struct PosixTerminal::State {
  State(ProcessSignals& signals, const TerminalDescription& description);

  bool showsPicture() const { return !size || holdsScreen(*size); }
  bool readSize();
  void appendMenuModes(std::string& out);
  void appendLeaveModes(std::string& out);
  void retake(std::string& out);
  void appendPicture(const Screen& screen, std::string& out);
  void repaint();
  void serviceSignals();
  void suspend();
  void resume();
  void readByte();
  void dropInput();
  void handle(const DecoderSteps& steps);
  void timeOutUnit();
  void ringDueBell();
  void keyTaken();
  void soundOwedBells();
  std::optional<Clock::time_point> wakeFor(std::optional<Clock::time_point> deadline) const;

  const bool inputIsTerminal;
  const bool outputIsTerminal;
  // Bracketed paste and the cursor report need a terminal at both ends.
  const bool bothTerminals;
  const GlyphTable glyphs;
  // The process's, made before the terminal and given back after it.
  ProcessSignals& signals;
  // Declared before the mode, so the fault handlers are in place before the
  // mode changes, and given back after it is restored.
  FaultGuard faults;
  TerminalMode mode{STDIN_FILENO};
  std::optional<TerminalSize> size;
  Presenter presenter;
  KeyDecoder decoder;

  BellPacing bells;
  std::deque<std::string> keys;
  std::optional<Clock::time_point> unitDeadline;
  std::optional<Position> cursorReport;
  std::optional<Screen> shown;  // the screen last presented, for repaints while waiting
  bool menuModes = false;       // cursor hidden (and paste on) sent
  bool noticeShown = false;
  NoticeKeys noticeKeys;         // no key acts while the notice is up
  bool sizeKept = false;         // the size stayed the same over the last retake
  bool childOutputKept = false;  // until the next key, see keepChildOutput
  bool inputEnded = false;
  bool finished = false;
};

PosixTerminal::State::State(ProcessSignals& signals, const TerminalDescription& description)
    : inputIsTerminal(::isatty(STDIN_FILENO) == 1),
      outputIsTerminal(::isatty(STDOUT_FILENO) == 1),
      bothTerminals(inputIsTerminal && outputIsTerminal),
      glyphs(localeGlyphs("")),
      signals(signals),
      size(outputIsTerminal ? terminalSize(STDOUT_FILENO) : std::nullopt),
      presenter(glyphs, description.features, presentedArea(size).rows, presentedArea(size).columns),
      decoder(std::make_shared<const KeyTable>(KeyTable::fromCapabilities(
                  inputIsTerminal ? description.keys : std::vector<KeyCapability>{})),
              glyphs.isUtf8() ? Charset::utf8 : Charset::eightBit) {
  faults.arm(inputIsTerminal ? STDIN_FILENO : -1, mode.saved(), STDOUT_FILENO, leaveAllModes);
  mode.enterRaw();
}

// True when the size changed; the terminal's contents are then unknown (a
// terminal may reflow or clear them).
bool PosixTerminal::State::readSize() {
  const std::optional<TerminalSize> now = outputIsTerminal ? terminalSize(STDOUT_FILENO) : std::nullopt;
  if (now == size) return false;
  size = now;
  noticeShown = false;
  if (showsPicture())
    presenter.resize(presentedArea(size).rows, presentedArea(size).columns);
  else
    presenter.forget();
  return true;
}

void PosixTerminal::State::appendMenuModes(std::string& out) {
  out += hideCursor;
  if (bothTerminals) out += pasteOn;
  menuModes = true;
}

// The counterpart of appendMenuModes: paste off, the cursor shown.
void PosixTerminal::State::appendLeaveModes(std::string& out) {
  if (bothTerminals) out += pasteOff;
  out += showCursor;
  menuModes = false;
}

// The terminal comes back (from a stop or a child): the raw mode again, the
// size read afresh, the contents unknown, the menu's modes sent again.
void PosixTerminal::State::retake(std::string& out) {
  mode.enterRaw();
  sizeKept = !readSize();
  presenter.forget();
  noticeShown = false;
  appendMenuModes(out);
}

void PosixTerminal::State::appendPicture(const Screen& screen, std::string& out) {
  if (showsPicture()) {
    // What was typed under the notice was typed blind.
    if (noticeKeys.pictureShown()) dropInput();
    presenter.present(screen, out);
  } else if (!noticeShown) {
    out += enlargeNotice(*size);
    presenter.forget();
    noticeShown = true;
    noticeKeys.noticeShown();
  }
}

void PosixTerminal::State::repaint() {
  if (!shown) return;
  std::string out;
  appendPicture(*shown, out);
  send(out);
}

void PosixTerminal::State::serviceSignals() {
  if (const int signal = signals.terminationSignal()) throw ProgramEnd{128 + signal};
  if (signals.takeStop()) suspend();
  if (signals.takeContinue()) resume();  // stopped by SIGSTOP, which cannot be caught
  if (signals.takeResize() && readSize()) repaint();
}

void PosixTerminal::State::suspend() {
  std::string out;
  presenter.resetPen(out);
  appendLeaveModes(out);
  send(out);
  mode.restore();
  signals.stopHere();
  resume();
}

void PosixTerminal::State::resume() {
  std::string out;
  retake(out);
  if (shown) appendPicture(*shown, out);
  send(out);
}

void PosixTerminal::State::handle(const DecoderSteps& steps) {
  for (const DecoderStep& step : steps) {
    if (step.kind == DecoderStep::Kind::key) keys.push_back(step.key);
    if (step.kind == DecoderStep::Kind::cursorReport) cursorReport = step.report;
  }
  // The rest of a unit has escapeTimeout from its last byte to come.
  if (decoder.midUnit())
    unitDeadline = Clock::now() + escapeTimeout;
  else
    unitDeadline.reset();
}

void PosixTerminal::State::timeOutUnit() {
  if (unitDeadline && Clock::now() >= *unitDeadline) handle(decoder.timeout());
}

// A typed key means the operator is back: a bell still owed would only
// follow it. A byte of redirected input (or its end) brings nobody back, and
// the bells owed are part of the output: they sound now.
void PosixTerminal::State::keyTaken() {
  if (inputIsTerminal)
    bells.drop();
  else
    soundOwedBells();
}

void PosixTerminal::State::soundOwedBells() {
  for (int owed = bells.takeAll(Clock::now()); owed > 0; --owed) send(bellCharacter);
}

void PosixTerminal::State::ringDueBell() {
  if (bells.takeDue(Clock::now())) send(bellCharacter);
}

// The earlier of `deadline` and an owed bell's time: the wait that follows
// wakes for the bell, so it needs no timer of its own.
std::optional<Clock::time_point> PosixTerminal::State::wakeFor(std::optional<Clock::time_point> deadline) const {
  const auto bell = bells.due();
  if (!bell) return deadline;
  return deadline ? std::min(*deadline, *bell) : *bell;
}

// One byte, never more: what follows the key the program asked for stays in
// standard input, for the next key or for a child.
void PosixTerminal::State::readByte() {
  unsigned char byte = 0;
  const ssize_t got = ::read(STDIN_FILENO, &byte, 1);
  if (got == 1) {
    if (inputIsTerminal)
      handle(decoder.push(byte));
    else
      keys.emplace_back(1, static_cast<char>(byte));
    return;
  }
  if (got < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) return;
  // The end of the input, or an error that ends it (a terminal that hung
  // up): an unfinished unit is decided first, as if its time had run out.
  if (decoder.midUnit()) handle(decoder.timeout());
  inputEnded = true;
}

// Every key decoded and every byte that waits in the terminal's input.
void PosixTerminal::State::dropInput() {
  keys.clear();
  decoder.reset();
  unitDeadline.reset();
  if (inputIsTerminal) ::tcflush(STDIN_FILENO, TCIFLUSH);
}

bool refuseTerminalWithoutCursorMoves(const TerminalFeatures& features) {
  if (::isatty(STDOUT_FILENO) != 1 || features.addressesCursor) return false;
  // The type's name as given, its control characters escaped.
  const std::string name = escapeControls(std::getenv("TERM") ? std::getenv("TERM") : "");
  const std::string message = "svmenu: this terminal (TERM=" + name +
                              ") cannot move the cursor, so the menu cannot be shown; run svmenu in a terminal "
                              "that can\n";
  writeAll(STDERR_FILENO, message);
  return true;
}

PosixTerminal::PosixTerminal(ProcessSignals& signals, const TerminalDescription& description)
    : state_(std::make_unique<State>(signals, description)) {}

PosixTerminal::~PosixTerminal() {
  State& s = *state_;
  if (s.finished) return;
  if (s.menuModes) {
    std::string out;
    s.presenter.resetPen(out);
    s.appendLeaveModes(out);
    send(out);
  }
  s.mode.restore();
  s.faults.disarm();
}

void PosixTerminal::present(const Screen& screen) {
  State& s = *state_;
  if (s.finished) return;
  s.shown = screen;
  std::string out;
  if (!s.menuModes) s.appendMenuModes(out);
  s.appendPicture(screen, out);
  send(out);
}

std::string PosixTerminal::readKey(KeyWait wait) {
  State& s = *state_;
  for (;;) {
    // On every pass, a queued key or not: under a flood of input the wait
    // below returns at once and never delivers a signal.
    s.serviceSignals();
    // Under the notice the keys are read, so that none is left for later,
    // and dropped.
    if (!s.noticeKeys.keysCount()) s.keys.clear();
    if (!s.keys.empty()) {
      std::string key = std::move(s.keys.front());
      s.keys.pop_front();
      if (std::exchange(s.childOutputKept, false)) s.presenter.forget();
      s.keyTaken();
      return key;
    }
    s.ringDueBell();
    if (s.inputEnded) {
      if (!s.inputIsTerminal) s.soundOwedBells();
      // A hangup's SIGHUP outranks the end of input it causes.
      s.signals.wait(-1, Clock::now());
      s.serviceSignals();
      throw ProgramEnd{0};
    }
    std::optional<Clock::time_point> deadline = s.unitDeadline;
    if (!deadline && wait == KeyWait::no) deadline = Clock::now();
    switch (s.signals.wait(STDIN_FILENO, s.wakeFor(deadline))) {
      case Wake::input:
        s.readByte();
        break;
      case Wake::timeout:
        // The rest of a unit that did not come, or an owed bell's time: the
        // bell sounds on the next pass.
        if (s.unitDeadline)
          s.timeOutUnit();
        else if (wait == KeyWait::no)
          return "";
        break;
      case Wake::signal:
        break;
    }
  }
}

void PosixTerminal::discardPendingKeys() { state_->dropInput(); }

void PosixTerminal::bell() {
  if (state_->bells.ask(Clock::now())) send(bellCharacter);
}

bool PosixTerminal::interactive() const { return state_->bothTerminals; }

void PosixTerminal::pause(std::chrono::milliseconds length) {
  State& s = *state_;
  const auto end = Clock::now() + length;
  for (;;) {
    s.serviceSignals();
    s.ringDueBell();
    if (Clock::now() >= end) return;
    s.signals.wait(-1, s.wakeFor(end));  // signals only: keys typed now stay queued
  }
}

void PosixTerminal::handOver(const Screen& screen) {
  State& s = *state_;
  if (s.finished) return;
  s.bells.drop();  // a job never starts with a bell still to come
  s.shown = screen;
  std::string out;
  s.appendPicture(screen, out);
  // The child's first output appears at the cursor, in the menu's colours.
  s.presenter.setPen(screen.attribute(), out);
  s.appendLeaveModes(out);
  send(out);
  s.mode.restore();
}

void PosixTerminal::takeBack() {
  State& s = *state_;
  try {
    // The mode is set without flushing input: keys typed while the child ran
    // and not read by it stay queued for the menu, as in the PC's keyboard
    // buffer. Keys decoded before the child stay queued too, but a sequence
    // left unfinished then is dropped: the child had the keyboard since, and
    // what comes now is no rest of it.
    s.decoder.reset();
    s.unitDeadline.reset();
    std::string out;
    s.retake(out);
    send(out);
  } catch (...) {
    // The terminal could not be written to: the next presentation fails
    // the same way, where it can be reported.
  }
}

std::optional<Position> PosixTerminal::cursorPosition() {
  State& s = *state_;
  if (!s.bothTerminals || s.inputEnded || s.finished) return std::nullopt;
  try {
    send(askCursorPosition);
    // Keys that come before the report are queued, not lost.
    s.cursorReport.reset();
    s.decoder.expectCursorReport(true);
    const auto limit = Clock::now() + cursorReportWait;
    while (!s.cursorReport && !s.inputEnded && Clock::now() < limit) {
      auto deadline = limit;
      if (s.unitDeadline && *s.unitDeadline < deadline) deadline = *s.unitDeadline;
      const Wake wake = s.signals.wait(STDIN_FILENO, deadline);
      if (wake == Wake::input) s.readByte();
      if (wake == Wake::timeout) s.timeOutUnit();
      // A termination is acted on by the caller, once the child's run is over.
    }
    s.decoder.expectCursorReport(false);
    return std::exchange(s.cursorReport, std::nullopt);
  } catch (...) {
    s.decoder.expectCursorReport(false);
    return std::nullopt;
  }
}

void PosixTerminal::keepChildOutput() {
  State& s = *state_;
  // A new size may have reflowed or cleared the terminal: nothing is known
  // to keep then, nor under the notice.
  if (s.finished || !s.sizeKept || !s.showsPicture()) return;
  s.presenter.assumeUnchanged();
  s.childOutputKept = true;
}

void PosixTerminal::finish(const Screen& screen) {
  State& s = *state_;
  if (s.finished) return;
  s.finished = true;
  s.bells.drop();
  try {
    std::string out;
    s.appendPicture(screen, out);
    s.presenter.resetPen(out);
    s.appendLeaveModes(out);
    send(out);
  } catch (...) {
    // Out of memory at the very end: the mode is still restored below.
  }
  s.mode.restore();
  s.faults.disarm();
}

}  // namespace svmenu
