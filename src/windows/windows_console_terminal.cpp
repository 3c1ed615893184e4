#include "windows/windows_console_terminal.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <string>
#include <utility>

#include "console/cp437.h"
#include "console/enlarge_notice.h"
#include "base/program_end.h"
#include "console/bell_pacing.h"
#include "windows/console_key_mapping.h"

namespace svmenu {

namespace {

// How often the window's size is looked at while the notice is up.
constexpr DWORD noticeRecheck = 250;

// Raw input: window size events, no line editing, no echo, no processed
// input (Ctrl+C a key), no mouse, no VT input. Quick edit and insert mode
// stay as the user set them.
DWORD menuInputMode(DWORD userMode) {
  return ENABLE_WINDOW_INPUT | (userMode & (ENABLE_EXTENDED_FLAGS | ENABLE_QUICK_EDIT_MODE | ENABLE_INSERT_MODE));
}

// The control keys are the running job's business, never the menu's.
BOOL WINAPI ignoreInterrupts(DWORD event) { return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT; }

// The console attribute of a PC attribute: the same colour bits; the blink
// bit dropped (on the console it would brighten the background).
WORD consoleAttribute(std::uint8_t attribute) { return static_cast<WORD>(attribute & 0x7F); }

bool isHighSurrogate(wchar_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool isLowSurrogate(wchar_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

struct Window {
  SHORT left = 0;
  SHORT top = 0;
  int rows = 0;
  int columns = 0;
  friend bool operator==(const Window&, const Window&) = default;
  bool holdsScreen() const { return rows >= screenRows && columns >= screenColumns; }
};

}  // namespace

struct WindowsConsoleTerminal::State {
  State();

  std::optional<Window> window() const;
  void draw(const Screen& screen);
  void drawNotice(const Window& window);
  void showCursor(bool visible);
  void restoreUserModes();
  void windowMayHaveChanged();
  void dropInput();
  std::string readByte(KeyWait wait);
  void ringDueBell();
  void soundBell();
  DWORD waitLength() const;
  void keyTaken();
  std::string keyOf(const KEY_EVENT_RECORD& event);

  HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
  HANDLE output = ::GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD userInputMode = 0;
  DWORD userOutputMode = 0;
  bool inputIsConsole = false;
  bool outputIsConsole = false;
  CONSOLE_CURSOR_INFO userCursor{25, TRUE};
  WORD userAttributes = 0x07;
  bool finished = false;
  BellPacing bells;

  // What the window shows: the model last drawn and where, or the notice.
  Screen latest;
  bool haveLatest = false;
  Screen shown;
  bool shownKnown = false;
  bool childOutputKept = false;  // until the next key, see keepChildOutput
  Window shownWindow;
  NoticeKeys noticeKeys;  // no key acts while the notice is up
  bool noticeShown() const { return !noticeKeys.keysCount(); }

  // A key event for several presses of a key, and half a surrogate pair.
  std::string repeatedKey;
  int repeatsLeft = 0;
  wchar_t highSurrogate = 0;
};

WindowsConsoleTerminal::State::State() {
  inputIsConsole = ::GetConsoleMode(input, &userInputMode) != 0;
  CONSOLE_SCREEN_BUFFER_INFO info{};
  outputIsConsole = ::GetConsoleMode(output, &userOutputMode) != 0 && ::GetConsoleScreenBufferInfo(output, &info);
  if (outputIsConsole) {
    userAttributes = info.wAttributes;
    ::GetConsoleCursorInfo(output, &userCursor);
    // The bell is the console's character 7, which only processed output
    // sounds instead of showing it.
    ::SetConsoleMode(output, userOutputMode | ENABLE_PROCESSED_OUTPUT);
  }
  if (inputIsConsole) ::SetConsoleMode(input, menuInputMode(userInputMode));
  ::SetConsoleCtrlHandler(ignoreInterrupts, TRUE);
}

std::optional<Window> WindowsConsoleTerminal::State::window() const {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!::GetConsoleScreenBufferInfo(output, &info)) return std::nullopt;
  return Window{info.srWindow.Left, info.srWindow.Top, info.srWindow.Bottom - info.srWindow.Top + 1,
                info.srWindow.Right - info.srWindow.Left + 1};
}

void WindowsConsoleTerminal::State::showCursor(bool visible) {
  CONSOLE_CURSOR_INFO cursor = userCursor;
  cursor.bVisible = visible ? TRUE : FALSE;
  ::SetConsoleCursorInfo(output, &cursor);
}

void WindowsConsoleTerminal::State::drawNotice(const Window& at) {
  const DWORD cells = static_cast<DWORD>(at.rows) * static_cast<DWORD>(at.columns);
  DWORD done = 0;
  ::FillConsoleOutputCharacterW(output, L' ', cells, COORD{at.left, at.top}, &done);
  ::FillConsoleOutputAttribute(output, userAttributes, cells, COORD{at.left, at.top}, &done);
  const auto lines = enlargeNoticeLines(at.rows, at.columns);
  SHORT row = at.top;
  for (const std::string& line : lines) {
    const std::wstring wide(line.begin(), line.end());  // the notice is ASCII
    ::WriteConsoleOutputCharacterW(output, wide.data(), static_cast<DWORD>(wide.size()), COORD{at.left, row}, &done);
    ++row;
  }
  ::SetConsoleCursorPosition(output, COORD{at.left, at.top});
}

void WindowsConsoleTerminal::State::draw(const Screen& screen) {
  latest = screen;
  haveLatest = true;
  if (!outputIsConsole) return;
  const auto now = window();
  if (!now) return;
  if (!now->holdsScreen()) {
    if (!noticeShown() || !(shownWindow == *now)) drawNotice(*now);
    noticeKeys.noticeShown();
    shownKnown = false;
    shownWindow = *now;
    return;
  }
  const bool afterNotice = noticeKeys.pictureShown();
  if (afterNotice || !(shownWindow == *now)) shownKnown = false;
  // What was typed under the notice was typed blind.
  if (afterNotice) dropInput();
  shownWindow = *now;

  int first = 1;
  int last = screenRows;
  if (shownKnown) {
    while (first <= screenRows && screen.row(first) == shown.row(first)) ++first;
    while (last >= first && screen.row(last) == shown.row(last)) --last;
  }
  if (first <= last) {
    std::array<CHAR_INFO, screenRows * screenColumns> cells{};
    const int rows = last - first + 1;
    for (int r = 0; r < rows; ++r) {
      for (int c = 0; c < screenColumns; ++c) {
        const Cell& cell = screen.cell(first + r, c + 1);
        CHAR_INFO& out = cells[static_cast<std::size_t>(r * screenColumns + c)];
        out.Char.UnicodeChar = static_cast<WCHAR>(cp437ToUnicode(cell.glyph));
        out.Attributes = consoleAttribute(cell.attribute);
      }
    }
    SMALL_RECT region{now->left, static_cast<SHORT>(now->top + first - 1),
                      static_cast<SHORT>(now->left + screenColumns - 1), static_cast<SHORT>(now->top + last - 1)};
    ::WriteConsoleOutputW(output, cells.data(), COORD{screenColumns, static_cast<SHORT>(rows)}, COORD{0, 0}, &region);
  }
  const Position cursor = screen.cursor();
  ::SetConsoleCursorPosition(output, COORD{static_cast<SHORT>(now->left + cursor.column - 1),
                                           static_cast<SHORT>(now->top + cursor.row - 1)});
  shown = screen;
  shownKnown = true;
}

void WindowsConsoleTerminal::State::windowMayHaveChanged() {
  if (!haveLatest || !outputIsConsole) return;
  const auto now = window();
  if (now && !(*now == shownWindow)) draw(latest);
}

// Every key event that waits, and what is left of one already read.
void WindowsConsoleTerminal::State::dropInput() {
  repeatsLeft = 0;
  highSurrogate = 0;
  if (inputIsConsole) ::FlushConsoleInputBuffer(input);
}

void WindowsConsoleTerminal::State::restoreUserModes() {
  if (inputIsConsole) ::SetConsoleMode(input, userInputMode);
  if (outputIsConsole) ::SetConsoleMode(output, userOutputMode);
}

std::string WindowsConsoleTerminal::State::readByte(KeyWait wait) {
  if (wait == KeyWait::no && ::GetFileType(input) == FILE_TYPE_PIPE) {
    DWORD available = 0;
    if (::PeekNamedPipe(input, nullptr, 0, nullptr, &available, nullptr) && available == 0) return "";
  }
  char byte = 0;
  DWORD got = 0;
  if (!::ReadFile(input, &byte, 1, &got, nullptr) || got == 0) throw ProgramEnd{0};
  return std::string(1, byte);
}

void WindowsConsoleTerminal::State::soundBell() {
  DWORD written = 0;
  if (outputIsConsole) {
    ::WriteConsoleW(output, L"\a", 1, &written, nullptr);
  } else {
    ::WriteFile(output, "\a", 1, &written, nullptr);
  }
}

void WindowsConsoleTerminal::State::ringDueBell() {
  if (bells.takeDue(BellPacing::Clock::now())) soundBell();
}

// How long the wait for console input may sleep: for ever, or until the
// window is looked at again under the notice, or until an owed bell's time.
DWORD WindowsConsoleTerminal::State::waitLength() const {
  DWORD length = noticeShown() ? noticeRecheck : INFINITE;
  if (const auto due = bells.due()) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(*due - BellPacing::Clock::now());
    length = std::min<DWORD>(length, static_cast<DWORD>(std::max<long long>(left.count(), 0)));
  }
  return length;
}

// A key pressed means the operator is back: a bell still owed would only
// follow it. A byte of redirected input brings nobody back, and the bells
// owed sound as it is taken (there is nothing to wait on with a timeout
// there, so they come no sooner).
void WindowsConsoleTerminal::State::keyTaken() {
  if (inputIsConsole)
    bells.drop();
  else
    for (int owed = bells.takeAll(BellPacing::Clock::now()); owed > 0; --owed) soundBell();
}

std::string WindowsConsoleTerminal::State::keyOf(const KEY_EVENT_RECORD& event) {
  const wchar_t unit = event.uChar.UnicodeChar;
  char32_t character = unit;
  if (event.bKeyDown && isHighSurrogate(unit)) {
    highSurrogate = unit;
    return "";
  }
  if (isLowSurrogate(unit)) {
    if (!event.bKeyDown) return "";
    if (highSurrogate == 0) return "";
    character = 0x10000 + ((static_cast<char32_t>(highSurrogate) - 0xD800) << 10) + (unit - 0xDC00);
  }
  if (event.bKeyDown) highSurrogate = 0;
  std::string key = pcKeyText(ConsoleKey{event.bKeyDown != 0, event.wVirtualKeyCode, event.wVirtualScanCode,
                                         event.dwControlKeyState, character});
  if (!key.empty() && event.wRepeatCount > 1) {
    repeatedKey = key;
    repeatsLeft = event.wRepeatCount - 1;
  }
  return key;
}

WindowsConsoleTerminal::WindowsConsoleTerminal() : state_(std::make_unique<State>()) {}

WindowsConsoleTerminal::~WindowsConsoleTerminal() {
  if (!state_->finished) {
    if (state_->outputIsConsole) state_->showCursor(true);
    state_->restoreUserModes();
  }
  ::SetConsoleCtrlHandler(ignoreInterrupts, FALSE);
}

void WindowsConsoleTerminal::present(const Screen& screen) {
  State& s = *state_;
  if (s.outputIsConsole) s.showCursor(false);
  s.draw(screen);
}

std::string WindowsConsoleTerminal::readKey(KeyWait wait) {
  State& s = *state_;
  // Under the notice a key is read, so that none is left for later, and
  // dropped; so are the presses left of a repeated key.
  if (!s.noticeKeys.keysCount()) s.repeatsLeft = 0;
  if (s.repeatsLeft > 0) {
    --s.repeatsLeft;
    s.keyTaken();
    return s.repeatedKey;
  }
  if (!s.inputIsConsole) {
    for (;;) {
      s.windowMayHaveChanged();
      std::string byte = s.readByte(wait);
      if (byte.empty()) return byte;
      if (s.noticeKeys.keysCount()) {
        s.keyTaken();
        return byte;
      }
    }
  }
  for (;;) {
    s.ringDueBell();
    DWORD pending = 0;
    if (!::GetNumberOfConsoleInputEvents(s.input, &pending)) throw ProgramEnd{0};
    if (pending == 0) {
      if (wait == KeyWait::no) return "";
      const DWORD waited = ::WaitForSingleObject(s.input, s.waitLength());
      if (waited == WAIT_FAILED) throw ProgramEnd{0};
      if (waited == WAIT_TIMEOUT) s.windowMayHaveChanged();
      continue;
    }
    // One event, the oldest: whatever follows it stays for later (and for
    // the job's commands).
    INPUT_RECORD record{};
    DWORD got = 0;
    if (!::ReadConsoleInputW(s.input, &record, 1, &got)) throw ProgramEnd{0};
    if (got == 0) continue;
    if (record.EventType == WINDOW_BUFFER_SIZE_EVENT) {
      s.windowMayHaveChanged();
    } else if (record.EventType == KEY_EVENT) {
      std::string key = s.keyOf(record.Event.KeyEvent);
      if (!s.noticeKeys.keysCount()) {
        s.repeatsLeft = 0;
        continue;
      }
      if (!key.empty()) {
        // What a child left in view was kept for this key only.
        if (std::exchange(s.childOutputKept, false)) s.shownKnown = false;
        s.keyTaken();
        return key;
      }
    }
  }
}

void WindowsConsoleTerminal::discardPendingKeys() {
  State& s = *state_;
  s.dropInput();
  s.windowMayHaveChanged();  // a size event may have gone with the keys
}

void WindowsConsoleTerminal::bell() {
  State& s = *state_;
  if (s.bells.ask(BellPacing::Clock::now())) s.soundBell();
}

bool WindowsConsoleTerminal::interactive() const { return state_->inputIsConsole && state_->outputIsConsole; }

void WindowsConsoleTerminal::pause(std::chrono::milliseconds length) {
  State& s = *state_;
  const auto end = BellPacing::Clock::now() + length;
  for (;;) {
    s.ringDueBell();
    const auto now = BellPacing::Clock::now();
    if (now >= end) return;
    auto until = end;
    if (const auto due = s.bells.due()) until = std::min(until, *due);
    ::Sleep(static_cast<DWORD>(std::chrono::ceil<std::chrono::milliseconds>(until - now).count()));
  }
}

void WindowsConsoleTerminal::handOver(const Screen& screen) {
  State& s = *state_;
  s.bells.drop();  // a job never starts with a bell still to come
  s.draw(screen);
  if (s.outputIsConsole) {
    // The child's first output appears at the model's cursor in its colours.
    ::SetConsoleTextAttribute(s.output, consoleAttribute(screen.attribute()));
    s.showCursor(true);
  }
  s.restoreUserModes();
}

void WindowsConsoleTerminal::takeBack() {
  State& s = *state_;
  if (s.inputIsConsole) ::SetConsoleMode(s.input, menuInputMode(s.userInputMode));
  s.repeatsLeft = 0;
  s.highSurrogate = 0;
  if (!s.outputIsConsole) return;
  ::SetConsoleMode(s.output, s.userOutputMode | ENABLE_PROCESSED_OUTPUT);
  s.showCursor(false);
  s.shownKnown = false;  // the child may have written anywhere
}

// The console tells its cursor at once, with no input read: keys typed ahead
// stay where they are.
std::optional<Position> WindowsConsoleTerminal::cursorPosition() {
  State& s = *state_;
  if (!s.outputIsConsole) return std::nullopt;
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!::GetConsoleScreenBufferInfo(s.output, &info)) return std::nullopt;
  return Position{info.dwCursorPosition.Y - info.srWindow.Top + 1, info.dwCursorPosition.X - info.srWindow.Left + 1};
}

void WindowsConsoleTerminal::keepChildOutput() {
  State& s = *state_;
  // The console shows the screen handed over and what the child wrote over
  // it; rows the model has not changed since are left alone until the next
  // key. Nothing is kept under the notice or after the window changed.
  if (!s.outputIsConsole || s.noticeShown()) return;
  const auto now = s.window();
  if (!now || !(s.shownWindow == *now)) return;
  s.shownKnown = true;
  s.childOutputKept = true;
}

void WindowsConsoleTerminal::finish(const Screen& screen) {
  State& s = *state_;
  if (s.finished) return;
  s.bells.drop();
  s.draw(screen);
  if (s.outputIsConsole) {
    ::SetConsoleTextAttribute(s.output, s.userAttributes);
    s.showCursor(true);
  }
  s.restoreUserModes();
  s.finished = true;
}

}  // namespace svmenu
